// The real VelPay handing over to the real OrvUpdate on a private X server: the package comes
// from the fake gateway's server over HTTP or from an FTP server, the updater replaces the client
// and starts it again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "FakeGateway.h"
#include "FakeGatewayPaths.h"
#include "FileBytes.h"
#include "InstalledLayout.h"
#include "QzIniFile.h"
#include "TemporaryFolder.h"
#include "TextCodec.h"
#include "UpdateLogLines.h"
#include "XServer.h"

namespace fs = std::filesystem;

namespace {

const char* const kUpdaterTitle = "海川微信支付收银系统智能升级程序";

// A shop folder whose name holds a blank, as a till's may: the client in pay/ (a copy of VelPay
// under the test's own name, set up for the fake gateway's store), the real updater in update/
// with its shipped settings, the backup in bak/ once an update has run; all removed afterwards.
//
// With VELPAY_E2E_FROM_PACKAGE set, the shop is the Debian package's own layout instead: its
// Pay/VelPay and update/OrvUpdate unpacked, the updater's settings seeded from its template.
class ShopFolder {
public:
    ShopFolder()
        : fromPackage_(std::getenv("VELPAY_E2E_FROM_PACKAGE") != nullptr),
          name_(fromPackage_ ? "VelPay" : "VelPay-u" + std::to_string(getpid())) {
        root_ = fs::canonical(MakeTemporaryFolder("velpay-upd-"));
        if (fromPackage_) {
            std::string log;
            const fs::path deb = BuildPackage(root_, log);
            if (deb.empty()) {
                throw std::runtime_error("cannot build the package: " + log);
            }
            layout_ = UnpackPackage(deb, root_ / "unpacked");
            return;
        }
        layout_ = root_ / "my shop";
        fs::create_directories(Pay());
        fs::copy_file(VELPAY_EXE, Client());
        fs::copy_file(KBWATCH_LIB, Pay() / fs::path(KBWATCH_LIB).filename());
        fs::create_directories(Update());
        fs::copy_file(ORVUPDATE_EXE, Update() / "OrvUpdate");
        WriteBytes(Update() / "Config.ini",
                   platform::Utf8ToGbk("[升级配置]\r\nVer=1.0.5\r\nAddress=\r\n[主程序]\r\n"
                                       "RunType=1\r\nRunName=\r\n[备份]\r\nBackUpSrc=\r\n"
                                       "BackUpDest=\r\n[其它]\r\nTitle=Orv智能升级程序\r\n"));
    }
    ~ShopFolder() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    fs::path Pay() const { return layout_ / (fromPackage_ ? "Pay" : "pay"); }
    fs::path Update() const { return layout_ / "update"; }
    fs::path BackUp() const { return layout_ / "bak"; }
    fs::path Client() const { return Pay() / name_; }
    const std::string& Name() const { return name_; }
    const fs::path& Root() const { return root_; }

    // The update package: the new client and a setup script that puts it in place (by rename:
    // the old program's file may still be mapped) and notes that it ran.
    std::string MakePackage() const {
        const fs::path source = root_ / "package";
        fs::create_directories(source / "doc");
        fs::copy_file(VELPAY_EXE, source / name_);
        WriteBytes(source / "doc" / "readme.txt", "1.0.6\n");
        WriteBytes(source / "setup.sh",
                   "#!/bin/sh\n"
                   "here=$(dirname \"$0\")\n"
                   "pay=\"" +
                       Pay().string() +
                       "\"\n"
                       "cp \"$here/" +
                       name_ + "\" \"$pay/.new\" && mv \"$pay/.new\" \"$pay/" + name_ +
                       "\"\n"
                       "pwd > \"$pay/setup-ran\"\n");
        fs::permissions(source / "setup.sh", fs::perms::owner_all | fs::perms::group_read);
        const fs::path zip = root_ / "VelPay_1.0.6.zip";
        auto made = RunProgram({"/usr/bin/python3", "-c",
                                "import os, sys, zipfile\n"
                                "src, out = sys.argv[1], sys.argv[2]\n"
                                "with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                "    for d, _, files in os.walk(src):\n"
                                "        for f in sorted(files):\n"
                                "            p = os.path.join(d, f)\n"
                                "            z.write(p, os.path.relpath(p, src))\n",
                                source.string(), zip.string()});
        if (made.status != 0) {
            throw std::runtime_error("cannot make the package");
        }
        return ReadBytes(zip);
    }

private:
    bool fromPackage_;
    std::string name_;
    fs::path root_;
    fs::path layout_;
};

class UpdaterEndToEnd : public ::testing::Test {
protected:
    UpdaterEndToEnd() : x_(XServer::WindowManagerInstalled()) {}

    void SetUp() override {
        fs::create_directories(shop_.Pay() / "Config");
        TIniFile config((shop_.Pay() / "Config/Config.ini").string());
        config.WriteString("系统设置", "BaseUrl", gateway_.BaseUrl());
        SaveFakeGatewayStore(shop_.Pay().string() + "/");
        WriteBytes(shop_.Pay() / "old-only", "old");
    }

    void TearDown() override {
        StopProcess(till_);
        // What the updater started, and the updater itself, found by their windows.
        for (const std::string& pattern : {std::string("^登录$"), std::string(kUpdaterTitle)}) {
            auto found = x_.Run({"xdotool", "search", "--name", pattern, "getwindowpid", "%@"});
            std::istringstream pids(found.out);
            for (pid_t pid; pids >> pid;) {
                if (pid > 1 && pid != getpid()) {
                    kill(pid, SIGKILL);
                }
            }
        }
    }

    // The version file offers version at the package address, for the next `count` GETs;
    // afterwards the server's own 1.0.5 again.
    void Offer(const std::string& address, int count, int defaultsBefore = 0) {
        std::string plans = "[";
        for (int i = 0; i < defaultsBefore + count; ++i) {
            plans += i ? "," : "";
            plans += i < defaultsBefore ? std::string("{}")
                                        : R"({"fields": {"Ver": "1.0.6", "Address": ")" + address +
                                              R"(", "SetupFile": "setup.sh"}})";
        }
        gateway_.Script("version", plans + "]");
    }

    void StartTill() {
        till_ = SpawnProcess({shop_.Client().string()},
                             {"DISPLAY=" + x_.Display(), "QT_QPA_PLATFORM=xcb",
                              "VELPAY_TEST_MESSAGEBOXES=" + (shop_.Root() / "boxes").string()});
        ASSERT_GT(till_, 0);
    }

    std::string WaitForWindow(const std::string& pattern, int seconds = 20) {
        return x_.WaitForWindow(pattern, seconds * 1000);
    }

    void TypeLine(const std::string& text) { x_.TypeLine(text); }

    void Screenshot(const std::string& window, const std::string& name) {
        fs::create_directories(ARTIFACTS_DIR);
        x_.Run({"import", "-window", window, std::string(ARTIFACTS_DIR) + "/" + name + ".png"});
    }

    // Update.log's texts once the updater has written it, without the time stamps.
    std::vector<std::string> WaitForUpdateLog(int seconds) {
        const fs::path log = shop_.Update() / "Update.log";
        WaitUntil([&] { return fs::exists(log); }, seconds * 1000);
        return UpdateLogTexts(ReadBytes(log));
    }

    std::string InstalledVersion() {
        return TIniFile((shop_.Update() / "Config.ini").string()).ReadString("升级配置", "Ver", "");
    }

    // What a run that replaced the client leaves behind.
    void ExpectReplacedAndStartedAgain() {
        EXPECT_EQ(WaitForUpdateLog(120), kUpdateSuccessLines);
        EXPECT_TRUE(WaitUntil([&] { return InstalledVersion() == "1.0.6"; }, 10000));
        EXPECT_FALSE(WaitForWindow("^登录$").empty()) << "the client started again";
        EXPECT_EQ(ReadBytes(shop_.BackUp() / shop_.Pay().filename() / "old-only"), "old");
        EXPECT_TRUE(fs::exists(shop_.BackUp() / shop_.Pay().filename() / shop_.Name()));
        EXPECT_TRUE(fs::exists(shop_.Pay() / "setup-ran"));
        EXPECT_FALSE(fs::exists(shop_.Update() / "temp"));
        EXPECT_FALSE(fs::exists(shop_.Update() / "verex.ini"));
    }

    XServer x_;
    FakeGateway gateway_;
    ShopFolder shop_;
    pid_t till_ = -1;
};

TEST_F(UpdaterEndToEnd, YesOnTheQuestionReplacesTheClientOverHttpAndStartsItAgain) {
    const std::string package = shop_.MakePackage();
    gateway_.Config(R"({"files": {"/download/VelPay_1.0.6.zip": ")" +
                    QByteArray::fromStdString(package).toBase64().toStdString() + R"("}})");
    // The client's question, the updater's check; the client started again finds 1.0.5.
    Offer(gateway_.BaseUrl() + "/download/VelPay_1.0.6.zip", 2);
    StartTill();

    const std::string window = WaitForWindow(
        std::string("^") + kUpdaterTitle + "  正在从版本1\\.0\\.5升级到1\\.0\\.6$", 30);
    ASSERT_FALSE(window.empty())
        << "the updater did not show with both versions in its caption; windows: "
        << x_.Run({"xdotool", "search", "--onlyvisible", "--name", ".", "getwindowname", "%@"}).out
        << "boxes: " << ReadBytes(shop_.Root() / "boxes");
    // Halfway: the package is in and unpacked, its bars part full.
    std::this_thread::sleep_for(std::chrono::seconds(14));
    Screenshot(window, "e2e_updater_http");
    ExpectReplacedAndStartedAgain();
    EXPECT_EQ(gateway_.Requests("version").size(), 3u);
}

TEST_F(UpdaterEndToEnd, UpdateKeyOfTheSignedInWindowReplacesTheRunningClientOverFtp) {
    const fs::path served = shop_.Root() / "ftp";
    WriteBytes(served / "pkg" / "VelPay_1.0.6.zip", shop_.MakePackage());
    const fs::path portFile = shop_.Root() / "ftp.port";
    WriteBytes(shop_.Root() / "ftpd.py",
               "import os, sys\n"
               "from pyftpdlib.authorizers import DummyAuthorizer\n"
               "from pyftpdlib.handlers import FTPHandler\n"
               "from pyftpdlib.servers import FTPServer\n"
               "auth = DummyAuthorizer()\n"
               "auth.add_user('till', 'secret', sys.argv[1], perm='elr')\n"
               "FTPHandler.authorizer = auth\n"
               "server = FTPServer(('127.0.0.1', 0), FTPHandler)\n"
               "open(sys.argv[2] + '.new', 'w').write(str(server.socket.getsockname()[1]))\n"
               "os.rename(sys.argv[2] + '.new', sys.argv[2])\n"
               "server.serve_forever()\n");
    ChildProcess ftpd({"/usr/bin/python3", (shop_.Root() / "ftpd.py").string(), served.string(),
                       portFile.string()});
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(portFile); }, 10000));
    const std::string address =
        "ftp://till:secret@127.0.0.1:" + ReadBytes(portFile) + "/pkg/VelPay_1.0.6.zip";
    // The client's start finds nothing new; the update key's check does.
    Offer(address, 1, 1);
    StartTill();

    const std::string login = WaitForWindow("^登录$");
    ASSERT_FALSE(login.empty());
    x_.Run({"xdotool", "windowfocus", "--sync", login});
    TypeLine("1001");
    TypeLine("123456");
    const std::string main =
        WaitForWindow("^海川微信支付收银系统1\\.0\\.5\\[" + shop_.Name() + "\\]$");
    ASSERT_FALSE(main.empty());
    x_.Run({"xdotool", "windowfocus", "--sync", main});
    x_.Key("Up");

    ASSERT_FALSE(WaitForWindow(kUpdaterTitle, 30).empty())
        << "the updater did not show; boxes: " << ReadBytes(shop_.Root() / "boxes");
    int status = 0;
    ASSERT_TRUE(WaitUntil([&] { return waitpid(till_, &status, WNOHANG) == till_; }, 60000))
        << "the running client was not closed";
    till_ = -1;
    ExpectReplacedAndStartedAgain();
}

TEST_F(UpdaterEndToEnd, AutomaticRunWithTheSameVersionShowsNoWindow) {
    WriteBytes(
        shop_.Update() / "Config.ini",
        platform::Utf8ToGbk("[升级配置]\r\nVer=1.0.5\r\nAddress=" + gateway_.BaseUrl() +
                            "/download/Update.txt\r\n[其它]\r\nTitle=" + kUpdaterTitle + "\r\n"));
    ChildProcess::Options options;
    options.env = {"DISPLAY=" + x_.Display(), "QT_QPA_PLATFORM=xcb"};
    ChildProcess updater({(shop_.Update() / "OrvUpdate").string(), "/AUTO"}, options);
    bool shown = false;
    int status = -1;
    WaitUntil(
        [&] {
            shown =
                shown || !x_.Run({"xdotool", "search", "--onlyvisible", "--name", kUpdaterTitle})
                              .out.empty();
            return (status = updater.WaitExit(0)) != -1;
        },
        60000);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(shown);
    EXPECT_EQ(WaitForUpdateLog(1),
              (std::vector<std::string>{"正在准备更新...", "开始检测版本信息...",
                                        "本机版本已经是最新版本,不需要更新!", "开始删除临时文件...",
                                        "临时文件删除完毕!"}));
    EXPECT_EQ(InstalledVersion(), "1.0.5");
    EXPECT_FALSE(fs::exists(shop_.BackUp()));
}

}  // namespace
