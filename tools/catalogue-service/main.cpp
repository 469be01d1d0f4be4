// vokari-demo-catalogue: the demo catalogue service on loopback.
//
//   vokari-demo-catalogue [--port N] [--content DIR] [--songs N]
//                         [--fail MODE] [--port-file PATH]
//                         [--offer VERSION] [--force] [--package-from DIR]
//                         [--rate BYTES_PER_SECOND]
//
// Listens on 127.0.0.1: the catalogue server on N, the file server on N+1
// and the music server on N+2 (N = 18080 by default, which is where the
// program looks unless catalogue.ini in its data folder says
// otherwise). With --port 0 three free ports are taken; --port-file then
// receives "catalogue file music". MODE is one of none, refuse, stall,
// drop, malformed, arrayroot, traversal, hugenumbers, wrongtypes, onebadid,
// onewrongtype, dotlessicon, nogroups, oversized, wronghash; it can be
// changed while running with GET /_control/fail?mode=MODE. GET
// /_control/log lists the request targets seen so far.
//
// With --offer the version answer offers VERSION (forced with --force) with
// a package made, before the ports are announced, from the program folder
// DIR (by default the folder of this program, which the build shares with
// the programs): the setup program and the program folder with VERSION in
// it. Without it the answer says that the program's own version is the
// newest.
//
// With --rate the bytes of files (icons, lyrics, backing tracks, the
// package) go out no faster than that, in small chunks, so that a
// download's progress can be watched; the service still ends at once when
// told to.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "catalogue-service/DemoCatalogue.h"
#include "catalogue-service/PacedSender.h"
#include "platform/folders/Folders.h"
#include "platform/net/Socket.h"
#include "platform/text/Utf.h"
#include "platform/thread/Event.h"

namespace {

std::atomic<bool> gQuit{false};

void OnSignal(int) {
    gQuit = true;
}

const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 206:
            return "Partial Content";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 416:
            return "Range Not Satisfiable";
        default:
            return "Status";
    }
}

std::string HeaderValue(const std::string& head, const std::string& name) {
    std::string lower = head;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::size_t at = lower.find("\r\n" + name + ":");
    if (at == std::string::npos) {
        return {};
    }
    std::size_t start = at + name.size() + 3;
    while (start < head.size() && head[start] == ' ') {
        ++start;
    }
    return head.substr(start, head.find("\r\n", start) - start);
}

// Sends a body, at the given rate when it is a file's.
void SendBody(platform::TcpSocket& socket, std::string_view body, bool paced,
              std::int64_t bytesPerSecond, const platform::Event& stop) {
    demo::SendAtRate(
        body, paced ? bytesPerSecond : 0,
        [&](std::string_view chunk) {
            return socket.SendAll(chunk, &stop, 10000) == platform::NetStatus::Ok;
        },
        [&](int ms) { return !const_cast<platform::Event&>(stop).Wait(ms); });
}

void Serve(platform::TcpSocket socket, demo::DemoCatalogue& catalogue, const platform::Event& stop,
           std::int64_t bytesPerSecond) {
    std::string head;
    char chunk[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        std::size_t n = 0;
        if (head.size() > 65536 ||
            socket.Receive(chunk, n, &stop, 30000) != platform::NetStatus::Ok) {
            return;
        }
        head.append(chunk, n);
    }
    const std::size_t sp1 = head.find(' ');
    const std::size_t sp2 = head.find(' ', sp1 + 1);
    if (sp1 == std::string::npos || sp2 == std::string::npos || head.compare(0, sp1, "GET") != 0) {
        socket.SendAll(std::string_view("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n"),
                       &stop, 10000);
        return;
    }
    const std::string target = head.substr(sp1 + 1, sp2 - sp1 - 1);
    const demo::Answer a = catalogue.Handle(target, HeaderValue(head, "range"));
    if (a.stall) {
        const_cast<platform::Event&>(stop).Wait(-1);
        return;
    }
    std::string_view body = a.body;
    if (a.bulk) {
        body = std::string_view(*a.bulk).substr(a.bulkFrom, a.bulkLength);
    }
    const std::string header = "HTTP/1.1 " + std::to_string(a.status) + " " + Reason(a.status) +
                               "\r\nContent-Type: " + a.contentType +
                               "\r\nContent-Length: " + std::to_string(body.size()) +
                               "\r\nAccept-Ranges: bytes\r\nConnection: close\r\n" +
                               a.extraHeaders + "\r\n";
    if (a.dropHalf) {
        body = body.substr(0, body.size() / 2);
    }
    if (socket.SendAll(header, &stop, 10000) == platform::NetStatus::Ok) {
        SendBody(socket, body, a.paced, bytesPerSecond, stop);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int port = 18080;
    std::string content, portFile;
    int songs = 25;
    std::int64_t bytesPerSecond = 0;
    demo::Failure failure = demo::Failure::None;
    demo::UpdateOffer offer;
    bool offering = false;
    offer.programFolder = platform::ToUtf8(platform::ProgramFolder());
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--port" && hasValue) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--content" && hasValue) {
            content = argv[++i];
        } else if (arg == "--songs" && hasValue) {
            songs = std::max(0, std::atoi(argv[++i]));
        } else if (arg == "--port-file" && hasValue) {
            portFile = argv[++i];
        } else if (arg == "--offer" && hasValue) {
            offering = true;
            offer.version = argv[++i];
        } else if (arg == "--rate" && hasValue) {
            bytesPerSecond = std::max(0LL, std::atoll(argv[++i]));
        } else if (arg == "--force") {
            offer.forced = true;
        } else if (arg == "--package-from" && hasValue) {
            offer.programFolder = argv[++i];
            if (!offer.programFolder.empty() && offer.programFolder.back() != '/') {
                offer.programFolder += '/';
            }
        } else if (arg == "--fail" && hasValue) {
            if (!demo::ParseFailure(argv[++i], failure)) {
                std::fprintf(stderr, "unknown failure mode %s\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr,
                         "usage: vokari-demo-catalogue [--port N] [--content DIR] [--songs N] "
                         "[--fail MODE] [--port-file PATH] [--offer VERSION] [--force] "
                         "[--package-from DIR] [--rate BYTES_PER_SECOND]\n");
            return 2;
        }
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::signal(SIGPIPE, SIG_IGN);

    demo::DemoCatalogue catalogue(content, songs);
    catalogue.SetFailure(failure);
    platform::TcpListener listeners[3];
    std::uint16_t ports[3];
    for (int i = 0; i < 3; ++i) {
        const int p = port == 0 ? 0 : port + i;
        if (p > 65535 || !listeners[i].Listen("127.0.0.1", static_cast<std::uint16_t>(p))) {
            std::fprintf(stderr, "cannot listen on 127.0.0.1:%d\n", p);
            return 1;
        }
        ports[i] = listeners[i].Port();
    }
    // The package is ready before anyone learns the ports: making it takes
    // long enough for a client's first request to give up waiting.
    if (offering) {
        catalogue.SetUpdateOffer(offer, "http://127.0.0.1:" + std::to_string(ports[1]));
        if (!catalogue.PreparePackage()) {
            return 1;
        }
    }
    if (!portFile.empty()) {
        std::ofstream out(portFile + ".tmp");
        out << ports[0] << " " << ports[1] << " " << ports[2] << "\n";
        out.close();
        std::rename((portFile + ".tmp").c_str(), portFile.c_str());
    }
    std::printf(
        "catalogue http://127.0.0.1:%u  file http://127.0.0.1:%u  music http://127.0.0.1:%u\n",
        ports[0], ports[1], ports[2]);
    std::fflush(stdout);

    platform::Event stop(platform::Event::Mode::ManualReset);
    std::mutex workersLock;
    std::vector<std::thread> workers;
    std::vector<std::thread> acceptors;
    for (auto& l : listeners) {
        acceptors.emplace_back([&, listener = &l] {
            while (!gQuit) {
                platform::TcpSocket s;
                const platform::NetStatus st = listener->Accept(s, &stop, 200);
                if (st == platform::NetStatus::Ok) {
                    std::lock_guard lock(workersLock);
                    workers.emplace_back(Serve, std::move(s), std::ref(catalogue), std::cref(stop),
                                         bytesPerSecond);
                } else if (st == platform::NetStatus::Stopped) {
                    return;
                }
            }
        });
    }
    while (!gQuit) {
        stop.Wait(200);
    }
    stop.Set();
    for (auto& t : acceptors) {
        t.join();
    }
    std::lock_guard lock(workersLock);
    for (auto& t : workers) {
        t.join();
    }
    return 0;
}
