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
                      // A name and password are percent-decoded, as in any URL.
                      FtpUrlCase{"PercentEncodedLogin", "ftp://t%C3%BCll:p%40ss@shop.example/p.zip",
                                 "tüll", "p@ss", "shop.example", "21", "/", "p.zip"},
                      // The folder as it is sent, the file name as it is saved.
                      FtpUrlCase{"BlankInTheFolderAndName", "ftp://shop.example/down load/V 1.zip",
                                 "", "", "shop.example", "21", "/down%20load/", "V 1.zip"},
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

// Saved under its decoded name, as a browser saves it, unless that would be no plain file name.
TEST(UrlFileName, IsDecodedOnlyIntoAPlainFileName) {
    const auto name = [](const std::string& document) {
        std::string name;
        GetUrlFileName("http://shop.example/d/" + document, name);
        return name;
    };
    EXPECT_EQ(name("VelPay%201.0.6.zip"), "VelPay 1.0.6.zip");
    EXPECT_EQ(name("%E5%8D%87%E7%BA%A7.zip"), "升级.zip");
    for (const char* kept : {"a%2Fb.zip", "%2E%2E", "%C9%FD.zip", "a%0Ab.zip", "a%00b.zip"}) {
        EXPECT_EQ(name(kept), kept);
    }
}

struct SentCase {
    const char* name;
    const char* url;
    const char* sent;
};

class AddressAsSentTest : public ::testing::TestWithParam<SentCase> {};

TEST_P(AddressAsSentTest, IsWhatABrowserSends) {
    EXPECT_EQ(AddressAsSent(GetParam().url), GetParam().sent);
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, AddressAsSentTest,
    ::testing::Values(
        SentCase{"Unchanged", "http://h:8080/d/p.zip?a=1", "http://h:8080/d/p.zip?a=1"},
        SentCase{"BlankAndChinese", "ftp://h/升级 包/p 1.zip",
                 "ftp://h/%E5%8D%87%E7%BA%A7%20%E5%8C%85/p%201.zip"},
        SentCase{"EncodedStaysAsItIs", "http://h/a%20b/p%2B.zip", "http://h/a%20b/p%2B.zip"},
        SentCase{"AtAndColonInThePassword", "ftp://u s:p@s:s@h/p.zip",
                 "ftp://u%20s:p%40s%3As@h/p.zip"},
        SentCase{"QueryEncodedFragmentLeftOut", "http://h/p.zip?v=1 0#a b",
                 "http://h/p.zip?v=1%200"},
        SentCase{"BlanksAroundAndLineBreaksDropped", " \thttp://h/d\r\n/p.zip \r\n",
                 "http://h/d/p.zip"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
