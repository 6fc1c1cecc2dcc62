// Updates served over HTTPS from a local server with a certificate made for the test, signed
// with a key pair made in the test: a good update installs; every fault is refused with the old
// program left as it was.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <random>

#include <fmt/format.h>

#include "platform/file_ops.h"
#include "support/http_server.h"
#include "support/minisign_maker.h"
#include "support/temp_home.h"
#include "support/tls_front.h"
#include "updater/update_service.h"
#include "updater/updater.h"

namespace {

namespace fs = std::filesystem;
using common::Json;
using testsupport::HttpRequest;
using testsupport::HttpResponse;

// What the installed program must still contain after a refused update; expect_old_program_intact
// compares against it.
const std::string kProgramBeforeUpdate = "#!/bin/sh\necho old\n";

// The package is 300,000 pseudo-random bytes, built at the first call and shared afterwards. The
// fixed seed gives the same bytes on every run, and a function's static is initialised safely even
// when the test and the server's side ask for it at once.
const std::string& update_package_bytes() {
  static const std::string bytes = [] {
    std::mt19937 rng(22);
    std::string s(300'000, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
  }();
  return bytes;
}

// Each test runs the real check and install against a local setup: the updater speaks HTTPS to
// front_, which passes requests to the plain server_, which calls answer(). A test shapes what is
// served by changing manifest_, manifest_text_ or package_ before it starts a check, and what the
// updater allows through max_package_ or its own copy of settings().
class UpdaterInstall : public ::testing::Test {
 protected:
  UpdaterInstall()
      : keys_(testsupport::make_minisign_keys()),
        certificate_(testsupport::make_test_certificate(dir_.path(), "trusted")),
        server_([this](const HttpRequest& r) { return answer(r); }),
        front_(certificate_, server_.port()) {
    fs::create_directories(dir_.path() / "bin");
    program_ = dir_.path() / "bin" / "sorvanta";
    testsupport::write_file(program_, kProgramBeforeUpdate);
    ::chmod(program_.c_str(), 0755);
    // By default the server offers a valid update, 1.0.0 over the running 0.9.17, so a test
    // changes only the part it is about.
    manifest_ = manifest("1.0.0", front_.base_url() + "/pkg", signed_as("1.0.0"));
    package_ = [](const HttpRequest& r) { return testsupport::serve_bytes(update_package_bytes(), r); };
  }

  // The package's signature as the release step makes it: the trusted comment names the version.
  std::string signed_as(const std::string& version) const {
    return keys_.sign(update_package_bytes(), "sorvanta " + version);
  }

  // Builds a manifest with a single platform entry, whose key has to match the platform named in
  // settings().
  static Json manifest(const std::string& version, const std::string& url, const std::string& signature) {
    return Json{{"version", version},
                {"notes", "Faster search"},
                {"pub_date", "2026-12-01T10:00:00Z"},
                {"platforms", {{"linux-x86_64", {{"url", url}, {"signature", signature}}}}}};
  }

  // Called by the server for each request. The lock is held while package_ runs too, so requests
  // are answered one at a time. Any path other than the manifest's and the package's gets a 404,
  // which the tests use for missing endpoints.
  HttpResponse answer(const HttpRequest& r) {
    std::lock_guard lock(mutex_);
    if (r.path == "/latest.json")
      return testsupport::reply(200, "OK", manifest_text_ ? *manifest_text_ : manifest_.dump());
    if (r.path == "/pkg") return package_(r);
    return testsupport::reply(404, "Not Found", "");
  }

  // Built afresh on each call, so a changed max_package_ counts only for settings taken after the
  // change. The tests' version numbers are chosen around the 0.9.17 set here.
  updater::Settings settings() const {
    updater::Settings s;
    s.endpoints = {front_.base_url() + "/latest.json"};
    s.pubkey = keys_.public_key_setting();
    s.current_version = "0.9.17";
    s.target = program_;
    s.platform = "linux-x86_64";
    s.ca_file = certificate_.cert.string();
    s.max_package = max_package_;
    return s;
  }

  // The CA file is a parameter so that a test can use a client that trusts something other than
  // what settings() names.
  net::HttpClient client(const std::string& ca_file) const {
    auto c = net::HttpClient::create(std::chrono::seconds(10), std::chrono::seconds(60));
    EXPECT_TRUE(c);
    c.value().ca_file = ca_file;
    return c.value();
  }

  // Checks, then installs what the check offered; the install's error or "ok".
  std::string check_and_install(std::vector<Json>* events = nullptr) {
    const auto s = settings();
    const auto http = client(s.ca_file);
    auto offered = updater::check(s, http);
    // The prefix keeps a failed check apart from a failed install: an error without it means that
    // the check accepted the manifest and the install refused.
    if (!offered) return "check: " + offered.error();
    // A check has three results: an error, success with no newer version, or success with a
    // release to install.
    if (!offered.value()) return "no update";
    auto done = updater::download_and_install(s, platform::host_file_system(), http, *offered.value(),
                                              [&](const Json& e) {
                                                if (events) events->push_back(e);
                                              });
    return done ? "ok" : done.error();
  }

  // A refusal must leave both the program's bytes and the listing of its folder as they were, so a
  // leftover under any name is noticed.
  void expect_old_program_intact(const std::string& context) {
    EXPECT_EQ(testsupport::read_file(program_), kProgramBeforeUpdate) << context;
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(program_.parent_path())) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"sorvanta"}) << context;  // no staged file left behind
  }

  // The server's record covers the whole test, so one false at the end speaks for every step
  // before it.
  bool package_requested() {
    const auto requests = server_.requests();
    return std::any_of(requests.begin(), requests.end(), [](const HttpRequest& r) { return r.path == "/pkg"; });
  }

  // Members are initialised in this order and the constructor relies on it: the certificate is
  // made inside dir_, and front_ needs the certificate and the port of a server that already
  // exists.
  testsupport::TempDir dir_;
  testsupport::MinisignKeys keys_;
  testsupport::TestCertificate certificate_;
  testsupport::HttpServer server_;
  testsupport::TlsFront front_;
  fs::path program_;
  // 1 GiB, far above the 300,000 bytes of the package, so the limit matters only where a test
  // lowers it.
  std::uint64_t max_package_ = 1ull << 30;
  std::mutex mutex_;
  Json manifest_;
  std::optional<std::string> manifest_text_;  // served instead of `manifest_` when set
  // Runs while a request is being answered, so whatever it captures by reference must outlive the
  // install that triggers it.
  std::function<HttpResponse(const HttpRequest&)> package_;
};

TEST_F(UpdaterInstall, AGoodUpdateInstallsWithProgressInOrder) {
  std::vector<Json> events;
  ASSERT_EQ(check_and_install(&events), "ok");
  EXPECT_EQ(testsupport::read_file(program_), update_package_bytes());
  struct stat st {};
  ASSERT_EQ(::stat(program_.c_str(), &st), 0);
  // The mask keeps the permission bits together with setuid, setgid and sticky, so none of those
  // may appear on the new program either.
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  // The checks below need a first event, a last one and at least one progress report between them.
  ASSERT_GE(events.size(), 3u);
  EXPECT_EQ(events.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", update_package_bytes().size()}}}}));
  EXPECT_EQ(events.back(), (Json{{"event", "Finished"}}));
  std::uint64_t received = 0;
  // Skips the first and the last event: with five events it visits 1, 2 and 3. The chunk lengths
  // are increments, not running totals, and must add up to the package size.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    ASSERT_EQ(events[i].at("event"), "Progress");
    received += events[i].at("data").at("chunkLength").get<std::uint64_t>();
  }
  EXPECT_EQ(received, update_package_bytes().size());
}

TEST_F(UpdaterInstall, AnUnannouncedLengthStartsWithNullAndStillInstalls) {
  package_ = [](const HttpRequest&) {
    HttpResponse r = testsupport::reply(200, "OK", update_package_bytes());
    // Leaves the length out of the response, so the total is unknown when the download starts and
    // the first event carries null.
    r.content_length = false;
    return r;
  };
  std::vector<Json> events;
  ASSERT_EQ(check_and_install(&events), "ok");
  EXPECT_EQ(events.front(), (Json{{"event", "Started"}, {"data", {{"contentLength", nullptr}}}}));
  EXPECT_EQ(testsupport::read_file(program_), update_package_bytes());
}

TEST_F(UpdaterInstall, FaultyUpdatesAreRefusedAndTheOldProgramStays) {
  const auto other_keys = testsupport::make_minisign_keys();
  const std::string pkg_url = front_.base_url() + "/pkg";
  std::string tampered = update_package_bytes();
  // Flips one bit in the middle. The size stays the same, so no length check can notice it and the
  // signature has to.
  tampered[tampered.size() / 2] ^= 0x01;
  // Each case changes one thing in an otherwise valid update and names how the refusal must begin;
  // the rest of a message may hold details such as the server's port.
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string expected;  // start of the error
    bool downloads;        // whether the package is fetched at all
  } cases[] = {
      {"tampered package",
       [&] { package_ = [&](const HttpRequest&) { return testsupport::reply(200, "OK", tampered); }; },
       "the update's signature does not match its content", true},
      {"wrong key id", [&] { manifest_ = manifest("1.0.0", pkg_url, other_keys.sign(update_package_bytes())); },
       "the update is signed with key", false},
      {"truncated download",
       [&] {
         // The full 300,000 bytes are announced but only 100,000 are sent, so the transfer itself
         // reports the loss before any signature is checked.
         package_ = [](const HttpRequest&) {
           HttpResponse r = testsupport::reply(200, "OK", update_package_bytes());
           r.cut_after = update_package_bytes().size() / 3;
           return r;
         };
       },
       "cannot download the update package: the transfer was cut short", true},
      {"truncated download without a length",
       [&] {
         // With no announced length these 1,000 bytes look like a complete transfer, and only the
         // signature shows that the rest is missing.
         package_ = [](const HttpRequest&) {
           HttpResponse r = testsupport::reply(200, "OK", update_package_bytes().substr(0, 1000));
           r.content_length = false;
           return r;
         };
       },
       "the update's signature does not match its content", true},
      {"more bytes sent than announced",
       [&] {
         // The server's own length header is switched off so that the false one, 1000, is the only
         // one sent.
         package_ = [](const HttpRequest&) {
           HttpResponse r = testsupport::reply(200, "OK", update_package_bytes());
           r.headers.emplace_back("Content-Length", "1000");
           r.content_length = false;
           return r;
         };
       },
       "the update's signature does not match its content", true},  // only the announced bytes are read
      {"larger than allowed, announced", [&] { max_package_ = 1000; }, "the update package is larger than 1000 bytes",
       true},
      {"larger than allowed, not announced",
       [&] {
         // Without an announced length there is nothing to compare with the limit beforehand, so
         // the limit has to act on the bytes as they arrive.
         max_package_ = 1000;
         package_ = [](const HttpRequest&) {
           HttpResponse r = testsupport::reply(200, "OK", update_package_bytes());
           r.content_length = false;
           return r;
         };
       },
       "the update package is longer than announced or allowed", true},
      {"package missing",
       [&] { package_ = [](const HttpRequest&) { return testsupport::reply(404, "Not Found", ""); }; },
       "the update package https://127.0.0.1", true},
      {"unsigned legacy signature",
       [&] { manifest_ = manifest("1.0.0", pkg_url, keys_.sign(update_package_bytes(), "c", "Ed")); },
       "the update signature is not prehashed", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The manifest, the package and the limit go back to their valid values before each case is
    // arranged; otherwise a case would inherit the previous one's fault and could fail for the
    // wrong reason.
    manifest_ = manifest("1.0.0", pkg_url, signed_as("1.0.0"));
    package_ = [](const HttpRequest& r) { return testsupport::serve_bytes(update_package_bytes(), r); };
    max_package_ = 1ull << 30;
    c.arrange();
    const bool before = package_requested();
    const std::string outcome = check_and_install();
    // A search that may match only at position 0 is a test for the beginning of the text. It also
    // fails for an outcome starting with `check: `, so each of these faults must pass the check
    // and be caught by the install.
    EXPECT_EQ(outcome.rfind(c.expected, 0), 0u) << outcome;
    if (!c.downloads) {
      EXPECT_EQ(package_requested(), before);
    }
    expect_old_program_intact(c.name);
  }
}

TEST_F(UpdaterInstall, AVersionNotNewerIsNeitherOfferedNorInstalled) {
  // The running version itself and two older ones; equal counts as not newer.
  for (const char* version : {"0.9.17", "0.9.16", "0.2.0"}) {
    manifest_ = manifest(version, front_.base_url() + "/pkg", signed_as(version));
    EXPECT_EQ(check_and_install(), "no update") << version;
    // Parsing the manifest directly goes around the check, which would have offered nothing, and
    // hands the release to the install. The install has to compare the versions itself.
    auto release = updater::parse_manifest(manifest_.dump(), "linux-x86_64");
    ASSERT_TRUE(release);
    const auto s = settings();
    auto done = updater::download_and_install(s, platform::host_file_system(), client(s.ca_file), release.value(), {});
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error(), fmt::format("version {} is not newer than the running version 0.9.17", version));
    expect_old_program_intact(version);
  }
  // The version alone decides, before anything is downloaded.
  EXPECT_FALSE(package_requested());
}

TEST_F(UpdaterInstall, AServerWithAnUntrustedCertificateIsRefused) {
  // This certificate is made the same way but is not the one in the client's CA file. Its front
  // leads to the same server, so the certificate is the only difference from a working endpoint.
  const auto stranger = testsupport::make_test_certificate(dir_.path(), "stranger");
  testsupport::TlsFront untrusted(stranger, server_.port());
  auto s = settings();
  s.endpoints = {untrusted.base_url() + "/latest.json"};
  auto offered = updater::check(s, client(s.ca_file));
  ASSERT_FALSE(offered);
  EXPECT_EQ(offered.error().rfind("cannot fetch the update manifest", 0), 0u) << offered.error();

  // A manifest from the trusted server that points at the untrusted one installs nothing.
  manifest_ = manifest("1.0.0", untrusted.base_url() + "/pkg", signed_as("1.0.0"));
  // The manifest and the signature are both valid here, so the refusal comes from the package's
  // connection, which is verified as strictly as the manifest's.
  EXPECT_EQ(check_and_install().rfind("cannot download the update package", 0), 0u);
  // Nor does the system's trust store know the test certificate.
  auto system_trust = updater::check(settings(), client(""));
  EXPECT_FALSE(system_trust);
  // In none of the three attempts did a request for the package reach the server behind the
  // fronts.
  EXPECT_FALSE(package_requested());
  expect_old_program_intact("untrusted");
}

TEST_F(UpdaterInstall, ATrustedCertificateForAnotherHostIsRefused) {
  // The certificate is issued for a host name other than the one in the front's URL.
  const auto elsewhere = testsupport::make_test_certificate(dir_.path(), "elsewhere", "DNS:updates.example.org");
  testsupport::TlsFront misnamed(elsewhere, server_.port());
  auto s = settings();
  s.endpoints = {misnamed.base_url() + "/latest.json"};
  // The client is told to trust this very certificate, so the wrong name is the only reason left
  // to refuse it.
  s.ca_file = elsewhere.cert.string();
  auto offered = updater::check(s, client(s.ca_file));
  ASSERT_FALSE(offered);
  EXPECT_EQ(offered.error().rfind("cannot fetch the update manifest", 0), 0u) << offered.error();
  // The connection fails during the TLS handshake, before any HTTP request is sent.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterInstall, AFailingEndpointGivesWayToTheNext) {
  auto s = settings();
  // The first endpoint answers 404, so the offer has to come from the second.
  s.endpoints = {front_.base_url() + "/missing.json", front_.base_url() + "/latest.json"};
  auto offered = updater::check(s, client(s.ca_file));
  ASSERT_TRUE(offered) << offered.error();
  ASSERT_TRUE(offered.value());
  EXPECT_EQ(offered.value()->version, "1.0.0");

  // When every endpoint fails, the error is that of the last one tried, here missing.json.
  s.endpoints = {front_.base_url() + "/latest.json.gone", front_.base_url() + "/missing.json"};
  offered = updater::check(s, client(s.ca_file));
  ASSERT_FALSE(offered);
  EXPECT_EQ(offered.error(),
            fmt::format("the update endpoint {}/missing.json answered 404 Not Found", front_.base_url()));
}

TEST_F(UpdaterInstall, PlainHttpEndpointsAreRefused) {
  auto s = settings();
  // The address of the plain server itself, without the TLS front before it.
  s.endpoints = {server_.base_url() + "/latest.json"};
  auto offered = updater::check(s, client(s.ca_file));
  ASSERT_FALSE(offered);
  EXPECT_EQ(offered.error(), fmt::format("the update endpoint {}/latest.json is not HTTPS", server_.base_url()));
  // The scheme is refused before a connection is made, so the server sees nothing.
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(UpdaterInstall, TheServiceOffersUnderAnIdAndInstallsThatOffer) {
  updater::UpdateService service(settings(), platform::shared_host_file_system());
  // Without a preceding check there is no offer to install, even when no id is given.
  auto none = service.download_and_install(std::nullopt, {});
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), "no update has been offered; check for one first");

  auto offer = service.check();
  ASSERT_TRUE(offer) << offer.error();
  const Json& o = offer.value();
  EXPECT_EQ(o.at("currentVersion"), "0.9.17");
  EXPECT_EQ(o.at("version"), "1.0.0");
  EXPECT_EQ(o.at("body"), "Faster search");
  EXPECT_EQ(o.at("date"), "2026-12-01T10:00:00Z");
  const auto rid = o.at("rid").get<std::uint64_t>();

  // An id that was not handed out is refused with the same message as no offer at all. The refusal
  // does not discard the offer, since the right id installs it just below.
  auto stale = service.download_and_install(rid + 1, {});
  ASSERT_FALSE(stale);
  EXPECT_EQ(stale.error(), "no update has been offered; check for one first");
  std::vector<Json> events;
  auto done = service.download_and_install(rid, [&](const Json& e) { events.push_back(e); });
  ASSERT_TRUE(done) << done.error();
  EXPECT_EQ(testsupport::read_file(program_), update_package_bytes());
  EXPECT_EQ(events.back(), (Json{{"event", "Finished"}}));
}

// The release step signs "sorvanta {version}": a package released as another version, or signed
// without that comment, is not installed under this offer.
TEST_F(UpdaterInstall, APackageSignedForAnotherVersionIsRefused) {
  const std::string pkg_url = front_.base_url() + "/pkg";
  // The comment must match to the letter: another version, a trailing or doubled space, a
  // shortened version, a different capital or a missing program name are each refused, though the
  // signature over the package is made with the right key.
  for (const std::string comment : {"sorvanta 1.0.0", "sorvanta 1.2.0 ", "sorvanta 1.2", "Sorvanta 1.2.0",
                                    "sorvanta  1.2.0", "1.2.0", "timestamp:0\tfile:pkg", ""}) {
    SCOPED_TRACE(comment);
    manifest_ = manifest("1.2.0", pkg_url, keys_.sign(update_package_bytes(), comment));
    EXPECT_EQ(check_and_install(), "the update signature's trusted comment does not read \"sorvanta 1.2.0\"");
    expect_old_program_intact(comment);
  }
  // The comment is judged from the manifest's signature alone, so no package was fetched for any
  // of these.
  EXPECT_FALSE(package_requested());

  // The same version and package with the right comment install, which shows that the comment
  // alone caused the refusals above.
  manifest_ = manifest("1.2.0", pkg_url, signed_as("1.2.0"));
  EXPECT_EQ(check_and_install(), "ok");
  EXPECT_EQ(testsupport::read_file(program_), update_package_bytes());
}

// The offer holds what the page shows and nothing of the manifest besides; a manifest nested
// past the reader's bound is refused, however deep.
TEST_F(UpdaterInstall, TheOfferHoldsOnlyItsFieldsAndADeepManifestIsRefused) {
  // An unknown field does not make the manifest unreadable; it just must not reach the offer.
  manifest_["extra"] = {{"build", {{"id", 7}, {"tags", {"a", "b"}}}}};
  updater::UpdateService service(settings(), platform::shared_host_file_system());
  auto offer = service.check();
  ASSERT_TRUE(offer) << offer.error();
  std::vector<std::string> keys;
  for (const auto& [key, value] : offer.value().items()) keys.push_back(key);
  // The keys are compared as a sequence, so their order counts as well as their names.
  EXPECT_EQ(keys, (std::vector<std::string>{"rid", "currentVersion", "version", "date", "body"}));

  const std::size_t depth = 100'000;
  std::string text = manifest_.dump();
  // Removes the closing brace so that one more member can be added to the text: 100,000 arrays
  // inside one another, then the brace again.
  text.pop_back();
  text += ",\"deep\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
  manifest_text_ = text;
  auto refused = service.check();
  ASSERT_FALSE(refused);
  // The depth limit covers the whole text, even a member the offer has no use for, and reading
  // stops with an error after 128 levels instead of following all 100,000.
  EXPECT_EQ(refused.error(), "the update manifest cannot be read: JSON nests deeper than 128 levels");
}

TEST_F(UpdaterInstall, TheServiceAnswersNullWhenUpToDate) {
  manifest_ = manifest("0.9.17", front_.base_url() + "/pkg", signed_as("0.9.17"));
  updater::UpdateService service(settings(), platform::shared_host_file_system());
  auto offer = service.check();
  ASSERT_TRUE(offer) << offer.error();
  // Being up to date is a success whose value is JSON null, so a caller can tell it from a failed
  // check.
  EXPECT_TRUE(offer.value().is_null());
}

}  // namespace
