#include <gtest/gtest.h>

#include "UpdateUrl.h"

namespace {

struct UrlTypeCase {
    const char* name;
    const char* url;
    int type;
};

class UrlTypeTest : public ::testing::TestWithParam<UrlTypeCase> {};

TEST_P(UrlTypeTest, KindOfServerComesFromTheScheme) {
    EXPECT_EQ(GetUrlType(GetParam().url), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(
    Schemes, UrlTypeTest,
    ::testing::Values(UrlTypeCase{"Http", "http://127.0.0.1/download/p.zip", 1},
                      UrlTypeCase{"HttpUpperCase", "HTTP://shop.example/p.zip", 1},
                      UrlTypeCase{"Https", "https://shop.example/p.zip", 1},
                      UrlTypeCase{"Ftp", "ftp://shop.example/p.zip", 2},
                      UrlTypeCase{"FtpMixedCase", "Ftp://u:p@shop.example:2121/a/p.zip", 2},
                      UrlTypeCase{"File", "file:///tmp/p.zip", 0},
                      UrlTypeCase{"Sftp", "sftp://shop.example/p.zip", 0},
                      UrlTypeCase{"NoScheme", "shop.example/p.zip", 0},
                      UrlTypeCase{"Empty", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct FtpUrlCase {
    const char* name;
    const char* url;
    const char* user;
    const char* password;
    const char* host;
    const char* port;
    const char* path;
    const char* document;
};

class FtpUrlTest : public ::testing::TestWithParam<FtpUrlCase> {};

TEST_P(FtpUrlTest, PartsAreSplitOut) {
    const FtpUrlCase& c = GetParam();
    std::string user = "x", password = "x", host = "x", port = "x", path = "x", document = "x";
    ParseFtpUrl(c.url, user, password, host, port, path);
    GetUrlFileName(c.url, document);
    EXPECT_EQ(user, c.user);
    EXPECT_EQ(password, c.password);
    EXPECT_EQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_EQ(path, c.path);
    EXPECT_EQ(document, c.document);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, FtpUrlTest,
    ::testing::Values(FtpUrlCase{"NoPortMeans21", "ftp://shop.example/pkg/p.zip", "", "",
                                 "shop.example", "21", "/pkg/", "p.zip"},
                      FtpUrlCase{"PortAndLogin", "ftp://till:s3cret@10.0.0.5:2121/a/b/p.zip",
                                 "till", "s3cret", "10.0.0.5", "2121", "/a/b/", "p.zip"},
                      FtpUrlCase{"UserWithoutPassword", "ftp://till@shop.example/p.zip", "till", "",
                                 "shop.example", "21", "/", "p.zip"},
                      FtpUrlCase{"AtInPassword", "ftp://till:p@ss@shop.example/p.zip", "till",
                                 "p@ss", "shop.example", "21", "/", "p.zip"},
                      FtpUrlCase{"QueryIsNoPartOfTheDocument", "ftp://shop.example/d/p.zip?x=1", "",
                                 "", "shop.example", "21", "/d/", "p.zip"},
                      FtpUrlCase{"FolderWithoutDocument", "ftp://shop.example/d/", "", "",
                                 "shop.example", "21", "/d/", ""},
                      FtpUrlCase{"HostOnly", "ftp://shop.example", "", "", "shop.example", "21", "",
                                 ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UrlFileName, IsTheDocumentOfAnHttpUrl) {
    std::string name;
    GetUrlFileName("http://127.0.0.1:8080/download/VelPay-2.0.zip?k=v#top", name);
    EXPECT_EQ(name, "VelPay-2.0.zip");
}

}  // namespace
