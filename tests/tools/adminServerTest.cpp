// vostrel-admin on its own, spoken to with hand-made requests: a request signed outside the program is
// accepted and recorded in arrival order; a wrong signature or key gets the 401 answer and leaves a
// bounded row; ad worth answers a number; unknown paths are refused; only loopback is served. Then the
// hardening: size checked before anything is stored, strict field names, NUL and non-UTF-8 refused, the
// timestamp window, repeated nonces, idle connections, owner-only files. Then the second round: heads
// bounded at 8 KiB (414/431) and costing no memory past it, chunked bodies, a whole-request deadline
// that trickling peers cannot stretch, a required nonce, get_setting for the signed user only, and the
// rotation of refused rows.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "backend/AdminServerProcess.h"

using backendtest::AdminServerProcess;

namespace {

constexpr const char* kKey = "Qk7Vn2Lx9Pd4Rt6W";
constexpr const char* kSecret = "z8Hc3Jm5Nq1Bs7Df2Gk4Lp6Tv9Xw0Ya";

int64_t NowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string Md5UpperHex(const std::string& text) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(text.data(), text.size(), md, &len, EVP_md5(), nullptr);
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  for (unsigned int i = 0; i < len; ++i) out += std::string{kHex[md[i] >> 4], kHex[md[i] & 15]};
  return out;
}

// An A/B report form signed here, by hand: the values are plain letters and digits (nothing to escape),
// so the signed text is the sorted "name=value&" list, "app_key=" + key + secret, lower-cased.
std::string SignedBody(int64_t timestamp, const std::string& nonce = "Ab12Cd", const std::string& testNo = "1") {
  const std::string ts = std::to_string(timestamp);
  std::string text = "af_id&bundle_id=tessaly.spin.toss.rewards&nonce=" + nonce + "&test_no=" + testNo +
                     "&timestamp=" + ts + "&version=6&app_key=" + kKey + kSecret;
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return "af_id=&test_no=" + testNo + "&nonce=" + nonce + "&timestamp=" + ts +
         "&version=6&bundle_id=tessaly.spin.toss.rewards&signature=" + Md5UpperHex(text) + "&app_key=" + kKey;
}

std::string Replace(std::string body, const std::string& from, const std::string& to) {
  auto at = body.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) body.replace(at, from.size(), to);
  return body;
}

struct Row {
  std::string path, params, refusal;
  int64_t size = 0;
};

class AdminServer : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<AdminServerProcess>(kKey, kSecret, std::vector<std::string>{"--worth", "0.125"});
    ASSERT_TRUE(server->Running()) << server->StartError();
    client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
    client->set_read_timeout(30, 0);
    client->set_write_timeout(30, 0);
  }
  httplib::Result Post(const std::string& path, const std::string& body,
                       const char* type = "application/x-www-form-urlencoded") {
    return client->Post(path.c_str(), body, type);
  }
  // Every row, with the columns the plain reader of AdminServerProcess does not show.
  std::vector<Row> Rows() {
    std::vector<Row> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(server->DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, "SELECT path, params, refusal, body_size FROM requests ORDER BY id", -1, &st, nullptr);
      while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_int64(st, 3)});
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
  }
  int64_t ScalarQuery(const char* sql) {
    sqlite3* db = nullptr;
    int64_t v = -1;
    if (sqlite3_open_v2(server->DbPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* st = nullptr;
      sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
      if (st && sqlite3_step(st) == SQLITE_ROW) v = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }
  uintmax_t DatabaseBytes() {
    uintmax_t total = 0;
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      std::error_code ec;
      auto n = std::filesystem::file_size(server->DbPath() + suffix, ec);
      if (!ec) total += n;
    }
    return total;
  }
  std::unique_ptr<AdminServerProcess> server;
  std::unique_ptr<httplib::Client> client;
};

TEST_F(AdminServer, AcceptsARequestSignedOutsideTheProgramAndRecordsIt) {
  const int64_t ts = NowSeconds();
  const std::string body = SignedBody(ts);
  auto res = Post("/api/ab_test_tag", body);
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, R"({"status":1,"data":{}})");
  auto rows = server->Requests();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].path, "api/ab_test_tag");
  EXPECT_TRUE(rows[0].signatureOk);
  EXPECT_EQ(rows[0].signedNames, "af_id,bundle_id,nonce,test_no,timestamp,version");
  const std::string sig = body.substr(body.find("signature=") + 10, 32);
  EXPECT_EQ(rows[0].params.dump(),
            R"({"af_id":"","test_no":"1","nonce":"Ab12Cd","timestamp":")" + std::to_string(ts) +
                R"(","version":"6","bundle_id":"tessaly.spin.toss.rewards","signature":")" + sig +
                R"(","app_key":"Qk7Vn2Lx9Pd4Rt6W"})");
  EXPECT_GT(rows[0].receivedAtMs, 1600000000000);
}

struct Tampered {
  const char* what;
  std::string body;
};

TEST_F(AdminServer, RefusesTamperedRequestsWith401AndKeepsOnlyABoundedRow) {
  const std::string body = SignedBody(NowSeconds());
  const std::string sig = body.substr(body.find("signature=") + 10, 32);
  const Tampered cases[] = {
      {"changed value", Replace(body, "test_no=1", "test_no=2")},
      {"changed signature", Replace(body, "signature=" + sig, "signature=" + Md5UpperHex("other"))},
      {"other app key", Replace(body, "app_key=Qk7V", "app_key=Xk7V")},
      {"no signature", Replace(body, "&signature=" + sig, "")},
      {"added field", body + "&extra=" + std::string(4000, 'x')},
  };
  for (auto& c : cases) {
    auto res = Post("/api/ab_test_tag", c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 401) << c.what;
    EXPECT_EQ(res->body, R"({"status":0,"msg":"bad signature"})") << c.what;
  }
  auto requests = server->Requests("api/ab_test_tag");
  ASSERT_EQ(requests.size(), std::size(cases));
  for (auto& r : requests) EXPECT_FALSE(r.signatureOk);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), std::size(cases));
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].params, "{}") << cases[i].what << ": the body of a refused request was stored";
    EXPECT_EQ(rows[i].refusal, "bad signature");
    EXPECT_EQ(rows[i].size, static_cast<int64_t>(cases[i].body.size()));
  }
}

TEST_F(AdminServer, AdWorthAnswersItsWorthAsANumber) {
  // The same signed fields are valid on any path: the path is not part of the signature.
  auto res = Post("/api/ad_worth", SignedBody(NowSeconds()));
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  auto j = nlohmann::json::parse(res->body);
  EXPECT_EQ(j["status"], 1);
  ASSERT_TRUE(j["data"]["worth"].is_number());
  EXPECT_DOUBLE_EQ(j["data"]["worth"].get<double>(), 0.125);
}

TEST_F(AdminServer, UnknownPathsAreRefusedAndGetIsNotServed) {
  const std::string longPath = "/api/" + std::string(3000, 'p');
  for (const std::string& path : {std::string("/api/unknown"), longPath}) {
    auto res = Post(path, SignedBody(NowSeconds()));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 404);
  }
  auto get = client->Get("/api/login");
  ASSERT_TRUE(get);
  EXPECT_EQ(get->status, 404);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].path, "api/unknown");
  EXPECT_EQ(rows[0].refusal, "unknown path");
  EXPECT_EQ(rows[0].params, "{}");
  EXPECT_LE(rows[1].path.size(), 80u) << "a long path is stored cut";
}

TEST_F(AdminServer, ListensOnLoopbackOnly) {
  // Any other local address of this machine must not answer. 127.0.0.2 is loopback too but a
  // different address: a server bound to 0.0.0.0 would answer there, one bound to 127.0.0.1 does not.
  httplib::Client other("127.0.0.2", server->Port());
  other.set_connection_timeout(1, 0);
  auto res = other.Post("/api/login", SignedBody(NowSeconds()), "application/x-www-form-urlencoded");
  EXPECT_FALSE(res) << "answered on 127.0.0.2";
}

TEST(AdminServerOptions, MissingOptionsFailWithUsage) {
  std::string bin = std::string(VOSTREL_BIN_DIR) + "/vostrel-admin";
  // No secret (and none from the environment): usage and exit status 2, without serving.
  std::string cmd = "env -u VOSTREL_ADMIN_SECRET timeout 10 " + bin + " --port 0 --db /dev/null --app-key K 2>/dev/null";
  int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc));
  EXPECT_EQ(WEXITSTATUS(rc), 2);
}

// ---------------------------------------------------------------- size

TEST_F(AdminServer, A64MiBUnsignedBodyGets413AndLeavesTheDatabaseSmall) {
  const std::string huge(64u << 20, 'a');
  auto res = Post("/api/save_setting", huge, "text/plain");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 413);
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].refusal, "too large");
  EXPECT_EQ(rows[0].size, static_cast<int64_t>(huge.size()));
  EXPECT_LT(DatabaseBytes(), 1000000u);
  // And the server goes on serving.
  auto ok = Post("/api/ab_test_tag", SignedBody(NowSeconds()));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
}

TEST_F(AdminServer, OneSizeLimitForEveryContentTypeAndForChunkedBodies) {
  const std::string big(2u << 20, 'b');
  for (const char* type : {"application/x-www-form-urlencoded", "text/plain", "application/octet-stream",
                           "multipart/form-data; boundary=xyz", "application/json"}) {
    auto res = Post("/api/login", big, type);
    ASSERT_TRUE(res) << type;
    EXPECT_EQ(res->status, 413) << type;
  }
  // No announced length: the limit holds while reading.
  size_t sent = 0;
  auto chunked = client->Post(
      "/api/login",
      [&](size_t, httplib::DataSink& sink) {
        if (sent >= big.size()) {
          sink.done();
          return true;
        }
        sink.write(big.data() + sent, 64 * 1024);
        sent += 64 * 1024;
        return true;
      },
      "text/plain");
  ASSERT_TRUE(chunked) << httplib::to_string(chunked.error());
  EXPECT_EQ(chunked->status, 413);
  for (auto& r : Rows()) EXPECT_EQ(r.refusal, "too large");
  EXPECT_LT(DatabaseBytes(), 1000000u);
}

// ---------------------------------------------------------------- form rules

TEST_F(AdminServer, FieldNamesOutsideLettersDigitsAndUnderscoreAndDuplicatesAreRefused) {
  const std::string body = SignedBody(NowSeconds());
  const Tampered cases[] = {
      // The attack: af_id renamed to "af_id=abc" with an empty value signs exactly like af_id=abc.
      {"name holding an equals sign", Replace(body, "af_id=&", "af_id%3Dabc=&")},
      {"name with a hyphen", body + "&x-y=1"},
      {"name with a space", body + "&x+y=1"},
      {"empty name", body + "&=1"},
      {"name with a non-ASCII letter", body + "&caf%C3%A9=1"},
      {"duplicate field", body + "&test_no=2"},
      {"duplicate field first", "test_no=2&" + body},
  };
  for (auto& c : cases) {
    auto res = Post("/api/ab_test_tag", c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 400) << c.what;
    EXPECT_NE(res->body.find("malformed form"), std::string::npos) << c.what << ": " << res->body;
  }
  for (auto& r : Rows()) {
    EXPECT_EQ(r.params, "{}");
    EXPECT_EQ(r.refusal.rfind("malformed", 0), 0u) << r.refusal;
  }
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE signature_ok = 1"), 0);
}

TEST_F(AdminServer, NulBytesAndNonUtf8AreRefusedWith400AndNothingIsSaved) {
  const Tampered cases[] = {
      {"NUL in a value", "user_id=u1%00admin&content=x"},
      {"NUL in content", "user_id=u1&content=ab%00cd"},
      {"lone continuation byte", "user_id=u1&content=%80"},
      {"Latin-1 byte", "user_id=caf%E9&content=x"},
      {"overlong slash", "user_id=u1&content=%C0%AF"},
      {"surrogate", "user_id=u1&content=%ED%A0%80"},
      {"cut sequence", "user_id=u1&content=%E2%82"},
  };
  for (auto& c : cases) {
    auto res = Post("/api/save_setting", c.body);
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, 400) << c.what;
  }
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM settings"), 0);
  EXPECT_EQ(static_cast<size_t>(ScalarQuery("SELECT COUNT(*) FROM requests WHERE params = '{}'")), std::size(cases));
}

// ---------------------------------------------------------------- time window and nonces

TEST_F(AdminServer, TimestampsOutsideADayAreRefused) {
  const int64_t now = NowSeconds();
  struct Case {
    const char* what;
    int64_t ts;
    int status;
  } cases[] = {
      {"zero", 0, 401},           {"two days old", now - 2 * 86400, 401}, {"two days ahead", now + 2 * 86400, 401},
      {"far future", 99999999999, 401}, {"23 hours old", now - 23 * 3600, 200}, {"an hour ahead", now + 3600, 200},
  };
  int n = 0;
  for (auto& c : cases) {
    auto res = Post("/api/ab_test_tag", SignedBody(c.ts, "Nn00" + std::to_string(10 + n++)));
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << " " << res->body;
    if (c.status == 401) {
      EXPECT_EQ(res->body, R"({"status":0,"msg":"timestamp outside the accepted window"})");
    }
  }
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE signature_ok = 1"), 2);
}

TEST_F(AdminServer, ARepeatedFormGetsTheFirstAnswerAndIsStoredOnce) {
  const std::string body = SignedBody(NowSeconds(), "Rt9Xy1");
  auto first = Post("/api/ad_worth", body);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->status, 200);
  for (int i = 0; i < 2; ++i) {
    auto again = Post("/api/ad_worth", body);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_EQ(again->body, first->body);
  }
  EXPECT_EQ(server->Requests().size(), 1u);
  EXPECT_EQ(ScalarQuery("SELECT replays FROM nonces"), 2);

  // The same nonce from the same user with another (validly signed) form is refused, not stored.
  auto other = Post("/api/ad_worth", SignedBody(NowSeconds() + 1, "Rt9Xy1", "2"));
  ASSERT_TRUE(other);
  EXPECT_EQ(other->status, 409);
  EXPECT_EQ(server->Requests().size(), 2u);
  EXPECT_EQ(Rows()[1].refusal, "nonce reused");
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE signature_ok = 1"), 1);
}

// ---------------------------------------------------------------- connections and files

int ConnectIdle(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// True when the server has closed this connection (end of stream is readable).
bool ClosedByPeer(int fd) {
  char c;
  ssize_t n = ::recv(fd, &c, 1, MSG_DONTWAIT);
  return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

TEST_F(AdminServer, IdleConnectionsDoNotHoldUpARealRequestAndAreClosed) {
  std::vector<int> idle;
  for (int i = 0; i < 64; ++i) {
    int fd = ConnectIdle(server->Port());
    ASSERT_GE(fd, 0);
    idle.push_back(fd);
  }
  auto res = Post("/api/ab_test_tag", SignedBody(NowSeconds()));
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 200);
  // Served while every idle peer still held its connection: the request did not wait for them to go.
  int closedAtAnswer = 0;
  for (int fd : idle) closedAtAnswer += ClosedByPeer(fd);
  EXPECT_EQ(closedAtAnswer, 0);
  // And the server does not keep them for ever (a generous bound; it closes them after a few seconds).
  for (int fd : idle) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 30000), 1) << "an idle connection was never closed";
    EXPECT_TRUE(ClosedByPeer(fd));
    ::close(fd);
  }
}

TEST_F(AdminServer, DataFilesAreOwnerOnly) {
  ASSERT_TRUE(Post("/api/ab_test_tag", SignedBody(NowSeconds())));
  int checked = 0;
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat st {};
    if (::stat((server->DbPath() + suffix).c_str(), &st) != 0) continue;
    ++checked;
    EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
  }
  EXPECT_GE(checked, 2);  // the file and its write-ahead log at least
}

}  // namespace

// ---------------------------------------------------------------- heads, deadlines and forms (second round)

namespace {

// A form signed here for any fields whose values need no escaping (letters and digits).
std::string SignForm(std::vector<std::pair<std::string, std::string>> fields) {
  auto sorted = fields;
  std::sort(sorted.begin(), sorted.end());
  std::string text;
  for (auto& [k, v] : sorted) text += k + (v.empty() ? "" : "=" + v) + "&";
  text += std::string("app_key=") + kKey + kSecret;
  for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  std::string body;
  for (auto& [k, v] : fields) body += (body.empty() ? "" : "&") + k + "=" + v;
  return body + "&signature=" + Md5UpperHex(text) + "&app_key=" + kKey;
}

std::vector<std::pair<std::string, std::string>> Common(const std::string& nonce) {
  return {{"bundle_id", "tessaly.spin.toss.rewards"}, {"timestamp", std::to_string(NowSeconds())},
          {"version", "6"}, {"nonce", nonce}};
}

// Sends raw bytes on a new connection and returns the status of the answer (0 when none came).
int RawStatus(int port, const std::string& bytes) {
  int fd = ConnectIdle(port);
  if (fd < 0) return 0;
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may cut a peer that goes on past the bound
    sent += static_cast<size_t>(n);
  }
  std::string answer;
  char buf[4096];
  pollfd p{fd, POLLIN, 0};
  while (::poll(&p, 1, 10000) == 1) {
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    answer.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::atoi(answer.c_str() + 9);
}

int64_t PeakMegabytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atoll(line.c_str() + 6) / 1024;
  return -1;
}

}  // namespace

TEST_F(AdminServer, HeadsPastEightKiBAreRefusedBeforeTheyAreKept) {
  const std::string form = SignedBody(NowSeconds(), "Hd01Ab");
  auto request = [&](const std::string& target, const std::string& headers) {
    return "POST " + target + " HTTP/1.1\r\nHost: x\r\n" + headers +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(form.size()) +
           "\r\n\r\n" + form;
  };
  std::string manyHeaders;
  for (int i = 0; i < 100; ++i) manyHeaders += "X-Header-" + std::to_string(i) + ": " + std::string(80, 'v') + "\r\n";
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  } cases[] = {
      {"a head just under the bound", request("/api/ab_test_tag", "X-Pad: " + std::string(7800, 'p') + "\r\n"), 200},
      {"a long request line", request("/api/ab_test_tag?" + std::string(9000, 'q'), ""), 414},
      {"one long header line", request("/api/ab_test_tag", "X-Big: " + std::string(9000, 'h') + "\r\n"), 431},
      {"many headers, each short", request("/api/ab_test_tag", manyHeaders), 431},
      {"a chunk-size line past its bound",
       "POST /api/ab_test_tag HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + std::string(5000, '0') + "1\r\nx\r\n0\r\n\r\n",
       400},
      {"a header line folded onto the next", request("/api/ab_test_tag", "X-A: 1\r\n folded\r\n"), 400},
      {"both Content-Length and chunked", request("/api/ab_test_tag", "Transfer-Encoding: chunked\r\n"), 400},
  };
  for (auto& c : cases) EXPECT_EQ(RawStatus(server->Port(), c.bytes), c.status) << c.what;
  // Every refusal left its bounded row; the one accepted request was stored.
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE signature_ok = 1"), 1);
  for (auto& r : Rows()) {
    if (!r.refusal.empty()) EXPECT_EQ(r.params, "{}") << r.refusal;
    EXPECT_LE(r.path.size(), 80u);
  }
}

TEST_F(AdminServer, AChunkedSignedFormIsAccepted) {
  const std::string form = SignedBody(NowSeconds(), "Ck01Ab");
  const std::string half = form.substr(0, form.size() / 2), rest = form.substr(form.size() / 2);
  auto hex = [](size_t n) {
    char b[20];
    std::snprintf(b, sizeof b, "%zx", n);
    return std::string(b);
  };
  const std::string bytes = "POST /api/ab_test_tag HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n" + hex(half.size()) +
                            ";ext=1\r\n" + half + "\r\n" + hex(rest.size()) + "\r\n" + rest + "\r\n0\r\nX-T: 1\r\n\r\n";
  EXPECT_EQ(RawStatus(server->Port(), bytes), 200);
  EXPECT_EQ(server->Requests("api/ab_test_tag").size(), 1u);
}

TEST_F(AdminServer, AHeaderLineOf64MiBCostsTheServerNoMemory) {
  const int64_t before = PeakMegabytes(server->Pid());
  ASSERT_GT(before, 0);
  std::string bytes = "POST /api/login HTTP/1.1\r\nX-Big: " + std::string(64u << 20, 'a') + "\r\n\r\n";
  const int status = RawStatus(server->Port(), bytes);
  // The server answers 431 as soon as the bound is passed; a peer still sending may be cut instead.
  EXPECT_TRUE(status == 431 || status == 0) << status;
  const int64_t after = PeakMegabytes(server->Pid());
  EXPECT_LT(after - before, 16) << "peak " << after << " MB (was " << before << " MB)";
  auto ok = Post("/api/ab_test_tag", SignedBody(NowSeconds()));
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 200);
}

TEST(AdminServerDeadline, TricklingPeersLoseTheirConnectionAndNeverDelayARealRequest) {
  AdminServerProcess server(kKey, kSecret, {"--deadline", "2"});
  ASSERT_TRUE(server.Running()) << server.StartError();
  // More trickling peers than the server has workers, each sending a header line every 300 ms.
  std::vector<int> slow;
  for (int i = 0; i < 200; ++i) {
    int fd = ConnectIdle(server.Port());
    ASSERT_GE(fd, 0);
    ::send(fd, "POST /api/login HTTP/1.1\r\n", 26, MSG_NOSIGNAL);
    slow.push_back(fd);
  }
  auto trickle = [&] {
    for (int fd : slow) ::send(fd, "X-Slow: 1\r\n", 11, MSG_NOSIGNAL | MSG_DONTWAIT);
  };
  httplib::Client client("127.0.0.1", server.Port());
  client.set_read_timeout(10, 0);
  const auto start = std::chrono::steady_clock::now();
  for (int round = 0; round < 4; ++round) {
    trickle();
    const auto t0 = std::chrono::steady_clock::now();
    auto res = client.Post("/api/ab_test_tag", SignedBody(NowSeconds(), "Tr00" + std::to_string(10 + round)),
                           "application/x-www-form-urlencoded");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    ASSERT_TRUE(res) << round;
    EXPECT_EQ(res->status, 200);
    EXPECT_LT(seconds, 1.0) << "round " << round;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // Whatever they trickle, the peers are cut once their deadline has passed.
  while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2600)) {
    trickle();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  int closed = 0;
  for (int fd : slow) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) == 1 && ClosedByPeer(fd)) ++closed;
    ::close(fd);
  }
  EXPECT_EQ(closed, 200);
}

TEST_F(AdminServer, SignedFormsWithoutANonceAreRefused) {
  auto fields = Common("");
  fields.insert(fields.begin(), {{"af_id", "u1"}, {"test_no", "1"}});
  for (int i = 0; i < 2; ++i) {
    auto res = Post("/api/ab_test_tag", SignForm(fields));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 400);
    EXPECT_EQ(res->body, R"({"status":0,"msg":"the form has no nonce"})");
  }
  fields.erase(std::remove_if(fields.begin(), fields.end(), [](auto& f) { return f.first == "nonce"; }), fields.end());
  auto absent = Post("/api/ab_test_tag", SignForm(fields));
  ASSERT_TRUE(absent);
  EXPECT_EQ(absent->status, 400);
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE signature_ok = 1"), 0);
  EXPECT_EQ(ScalarQuery("SELECT COUNT(*) FROM requests WHERE refusal = 'no nonce'"), 3);
}

TEST_F(AdminServer, GetSettingAnswersOnlyTheSignedUsersOwnSettings) {
  auto form = [](const std::string& user, const std::string& nonce,
                 std::vector<std::pair<std::string, std::string>> own) {
    std::vector<std::pair<std::string, std::string>> f = {{"af_id", ""}, {"idfa", ""}, {"user_id", user}};
    f.insert(f.end(), own.begin(), own.end());
    for (auto& c : Common(nonce)) f.push_back(c);
    return SignForm(f);
  };
  ASSERT_EQ(Post("/api/save_setting", form("alice", "Sv0001", {{"content", "aliceOnly"}}))->status, 200);
  struct Case {
    const char* what;
    std::string user, field;
    int status;
    std::string content;
  } cases[] = {
      {"alice, by user_id", "alice", "user_id", 200, "aliceOnly"},
      {"alice, no identify_field", "alice", "", 200, "aliceOnly"},
      {"mallory, by user_id", "mallory", "user_id", 200, ""},
      {"mallory, naming the content field", "mallory", "content", 400, ""},
      {"mallory, naming af_id", "mallory", "af_id", 400, ""},
  };
  int n = 0;
  for (auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> own;
    if (!c.field.empty()) own.push_back({"identify_field", c.field});
    auto res = Post("/api/get_setting", form(c.user, "Gs00" + std::to_string(10 + n++), own));
    ASSERT_TRUE(res) << c.what;
    EXPECT_EQ(res->status, c.status) << c.what << ": " << res->body;
    if (c.status == 200) {
      auto j = nlohmann::json::parse(res->body);
      EXPECT_EQ(j["data"]["user_id"], c.user) << c.what;
      EXPECT_EQ(j["data"]["content"], c.content) << c.what;
    }
    EXPECT_EQ(res->body.find("aliceOnly") != std::string::npos, c.content == "aliceOnly") << c.what;
  }
}

TEST(AdminServerRows, OnlyTheNewestRefusedRowsAreKept) {
  AdminServerProcess server(kKey, kSecret, {"--max-refused", "5"});
  ASSERT_TRUE(server.Running()) << server.StartError();
  httplib::Client client("127.0.0.1", server.Port());
  for (int i = 0; i < 30; ++i)
    ASSERT_EQ(client.Post(("/api/nothing" + std::to_string(i)).c_str(), "a=1", "text/plain")->status, 404);
  ASSERT_EQ(client.Post("/api/ab_test_tag", SignedBody(NowSeconds()), "application/x-www-form-urlencoded")->status, 200);
  auto rows = server.Requests();
  ASSERT_EQ(rows.size(), 6u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[i].path, "api/nothing" + std::to_string(25 + i));
  EXPECT_TRUE(rows[5].signatureOk) << "an accepted request is never rotated away";
}
