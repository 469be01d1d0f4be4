/*
 * Starts real server programs as child processes for tests and controls them. Each RealServer gets
 * its own temporary folder, which holds the served "www" root, the generated configuration and the
 * server log. A subclass's Start picks a free loopback port, writes any configuration and passes
 * the command line to Launch, which starts the process and waits until the port accepts
 * connections. MissingServer lets a test skip when a program or privilege is absent. DemoService
 * instead reads its three ports from a file the program writes, and is driven over plain HTTP
 * through Get, Fail and Log.
 */
#include "RealServers.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "TransferFixture.h"
#include "platform/net/Socket.h"

namespace fs = std::filesystem;

namespace testnet {

namespace {

constexpr const char* kPython = "/usr/bin/python3";  // Debian's, which has pyftpdlib

bool IsRoot() {
    return platform::IsSuperUser();
}

}  // namespace

// Binding to port 0 lets the system choose an unused port. The listener closes when it leaves
// scope, so the port is free again for the server to bind.
std::uint16_t FreePort() {
    platform::TcpListener l;
    l.Listen("127.0.0.1", 0);
    return l.Port();
}

// Checks go by program name, and a name not listed here yields "" as if the server could run. For
// "pyftpdlib" the python check runs before the package check.
std::string MissingServer(const std::string& program) {
    if (program == "nginx" && !platform::IsExecutable("/usr/sbin/nginx")) {
        return "nginx is not installed (Debian package nginx-light)";
    }
    if (program == "vsftpd") {
        if (!platform::IsExecutable("/usr/sbin/vsftpd")) {
            return "vsftpd is not installed (Debian package vsftpd)";
        }
        // Checked after the binary, so a machine lacking both reports the missing package.
        if (!IsRoot()) {
            return "vsftpd needs root";
        }
    }
    if ((program == "python" || program == "pyftpdlib") && !platform::IsExecutable(kPython)) {
        return "/usr/bin/python3 is missing";
    }
    if (program == "pyftpdlib" &&
        !fs::exists("/usr/lib/python3/dist-packages/pyftpdlib/__init__.py")) {
        return "pyftpdlib is not installed (Debian package python3-pyftpdlib)";
    }
    return {};
}

RealServer::RealServer() {
    // The process id and the counter keep folder names apart between servers in one process and
    // between concurrent test processes. For example, the third server in process 4242 uses
    // "vokari-srv-4242-2".
    static int counter = 0;
    dir_ =
        fs::temp_directory_path() / ("vokari-srv-" + std::to_string(platform::CurrentProcessId()) +
                                     "-" + std::to_string(counter++));
    // Clears whatever an earlier process with the same id left under that name.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    root_ = dir_ / "www";
    fs::create_directories(root_);
    // Everyone may read and search the folder, so a server running as another user can still reach
    // the root below it.
    fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

RealServer::~RealServer() {
    // The process is stopped before the folder goes, so nothing is still writing into it. The
    // error_code form keeps a failed removal from throwing out of the destructor.
    process_.Stop();
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// Names may hold subfolders, such as "mp3/777.mp3", and these are created. An existing file is
// overwritten. Returns the full path.
std::string RealServer::Put(const std::string& name, const std::string& bytes) const {
    const fs::path path = root_ / name;
    fs::create_directories(path.parent_path());
    WriteFile(path.string(), bytes);
    return path.string();
}

// port_ must already be set by the subclass, because the wait below polls it.
bool RealServer::Launch(const std::vector<std::string>& argv) {
    const std::string log = (dir_ / "server.log").string();
    if (!process_.Start(argv, log)) {
        error_ = "cannot start " + argv[0];
        return false;
    }
    // Waits up to 15 s. A server that exits or never binds ends here, and the log's contents
    // become the error text.
    if (!platform::WaitForPort("127.0.0.1", port_, 15000)) {
        process_.Stop();
        error_ = argv[0] + " did not start: " + ReadFile(log);
        return false;
    }
    return true;
}

// With "daemon off" and "master_process off", the started child is itself the server, so Stop
// reaches it. The pid, the logs and every temp path point into the server's folder. `locations` is
// pasted inside the server block as raw directives. The access log joins its fields with "|".
bool NginxServer::Start(const std::string& locations) {
    port_ = FreePort();
    const std::string d = dir_.string();
    fs::create_directories(dir_ / "tmp");
    std::ofstream conf(dir_ / "nginx.conf");
    conf << "daemon off;\nmaster_process off;\npid " << d << "/nginx.pid;\n"
         << "error_log " << d << "/error.log;\n"
         << "events { worker_connections 64; }\n"
         << "http {\n"
         << "  log_format vk '$request|$status|$http_range|$http_user_agent|$http_referer|"
            "$http_cookie';\n"
         << "  access_log " << d << "/access.log vk;\n"
         << "  client_body_temp_path " << d << "/tmp/body;\n"
         << "  proxy_temp_path " << d << "/tmp/proxy;\n"
         << "  fastcgi_temp_path " << d << "/tmp/fastcgi;\n"
         << "  uwsgi_temp_path " << d << "/tmp/uwsgi;\n"
         << "  scgi_temp_path " << d << "/tmp/scgi;\n"
         << "  default_type application/octet-stream;\n"
         << "  server {\n    listen 127.0.0.1:" << port_ << ";\n    root " << root_.string()
         << ";\n"
         << locations << "\n  }\n}\n";
    // Closed before launch, so nginx reads a fully flushed file.
    conf.close();
    return Launch({"/usr/sbin/nginx", "-p", d, "-c", d + "/nginx.conf"});
}

// An access log that does not exist yet gives an empty list.
std::vector<std::string> NginxServer::Log() const {
    std::vector<std::string> lines;
    std::ifstream in(dir_ / "access.log");
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool PythonHttpServer::Start() {
    port_ = FreePort();
    return Launch({kPython, "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port_),
                   "--directory", root_.string()});
}

bool PyFtpServer::Start() {
    port_ = FreePort();
    return Launch({kPython, "-m", "pyftpdlib", "-i", "127.0.0.1", "-p", std::to_string(port_), "-d",
                   root_.string()});
}

// secure_chroot_dir points at an empty folder inside the server's folder, so no system folder is
// needed.
bool VsftpdServer::Start(const std::vector<std::string>& banner) {
    port_ = FreePort();
    fs::create_directories(dir_ / "empty");
    // The anonymous root must not be writable.
    fs::permissions(root_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read |
                               fs::perms::others_exec);
    std::ofstream conf(dir_ / "vsftpd.conf");
    conf << "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\nlisten_port=" << port_
         << "\nbackground=NO\nanonymous_enable=YES\nno_anon_password=NO\nanon_root="
         << root_.string()
         << "\nlocal_enable=NO\nwrite_enable=NO\npasv_enable=YES\nseccomp_sandbox=NO\n"
            "secure_chroot_dir="
         << (dir_ / "empty").string() << "\nxferlog_enable=NO\nuse_localtime=NO\n";
    // A banner_file line is written only when lines are given.
    if (!banner.empty()) {
        std::ofstream b(dir_ / "banner.txt");
        for (const auto& line : banner) {
            b << line << "\n";
        }
        conf << "banner_file=" << (dir_ / "banner.txt").string() << "\n";
    }
    conf.close();
    return Launch({"/usr/sbin/vsftpd", (dir_ / "vsftpd.conf").string()});
}

}  // namespace testnet

namespace testnet {

// Port 0 makes the demo program choose its ports and write them to the port file as three numbers:
// catalogue, file and music. The loop polls up to 1500 times, 10 ms apart (about 15 s), until the
// file has content, and gives up early if the process exits. A file that is missing or holds fewer
// than three numbers turns the server log into the error and stops the process.
bool DemoService::Start(const std::string& failure, const std::vector<std::string>& extra) {
    const std::string program = std::string(VOKARI_BIN_DIR) + "/vokari-demo-catalogue";
    const std::string portFile = (dir_ / "ports").string();
    const std::string log = (dir_ / "server.log").string();
    std::vector<std::string> argv{program,  "--port", "0",    "--port-file",
                                  portFile, "--fail", failure};
    argv.insert(argv.end(), extra.begin(), extra.end());
    if (!process_.Start(argv, log)) {
        error_ = "cannot start " + program;
        return false;
    }
    for (int i = 0; i < 1500 && SizeOf(portFile) <= 0; ++i) {
        if (!process_.IsRunning()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(portFile);
    unsigned c = 0, f = 0, m = 0;
    if (!(in >> c >> f >> m)) {
        error_ = "the demo service did not start: " + ReadFile(log);
        process_.Stop();
        return false;
    }
    // Read as unsigned values, then narrowed to 16 bits.
    port_ = static_cast<std::uint16_t>(c);
    filePort_ = static_cast<std::uint16_t>(f);
    musicPort_ = static_cast<std::uint16_t>(m);
    return true;
}

// Sends one HTTP/1.1 request with "Connection: close" and reads until Receive reports anything but
// Ok, waiting up to 10 s between chunks. Port 0 means the catalogue port. Only the text after the
// first blank line is returned, without chunk decoding. A failed connect, or a reply with no
// header end, gives "".
std::string DemoService::Get(const std::string& target, std::uint16_t port) const {
    platform::TcpSocket s;
    if (s.Connect("127.0.0.1", port == 0 ? port_ : port, nullptr, 5000) !=
        platform::NetStatus::Ok) {
        return {};
    }
    s.SendAll("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n",
              nullptr, 5000);
    std::string reply;
    char chunk[4096];
    std::size_t n = 0;
    while (s.Receive(chunk, n, nullptr, 10000) == platform::NetStatus::Ok) {
        reply.append(chunk, n);
    }
    const std::size_t body = reply.find("\r\n\r\n");
    return body == std::string::npos ? std::string() : reply.substr(body + 4);
}

// The reply is ignored, so a failed control request goes unnoticed.
void DemoService::Fail(const std::string& mode) const {
    Get("/_control/fail?mode=" + mode);
}

// Lines starting with "/_control/" are dropped, so requests made by Fail and Log do not appear
// among the test's own traffic.
std::vector<std::string> DemoService::Log() const {
    std::vector<std::string> lines;
    std::stringstream ss(Get("/_control/log"));
    std::string line;
    while (std::getline(ss, line)) {
        if (line.rfind("/_control/", 0) != 0) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace testnet
