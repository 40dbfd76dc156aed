// HTTPS with a certificate and key given at start-up, made here with openssl.

#include <signal.h>

#include <cstdlib>

#include "support/seeded_service.hpp"

namespace collections::testing {
namespace {

class TlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string command =
        "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 "
        "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1 -keyout " +
        dir.file("key.pem") + " -out " + dir.file("cert.pem") + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  TempDir dir;
};

TEST_F(TlsTest, TheServiceAnswersOverHttpsWithTheGivenCertificate) {
  ServiceProcess service({"--database", dir.file("c.db"), "--seed", "demo", "--tls-cert",
                          dir.file("cert.pem"), "--tls-key", dir.file("key.pem")});
  EXPECT_NE(service.output().find("listening on https://127.0.0.1:"), std::string::npos);

  HttpClient https(service.host(), service.port(), true, dir.file("cert.pem"));
  CollectionsClient api(https);
  EXPECT_EQ(api.get_invoice("P-00847").value->id, "INV-2024-00847");
  const auto paid = api.record_payment({"INV-2024-00847", "card", 50, "POS 1"});
  ASSERT_EQ(paid.status, 201) << paid.error;
  EXPECT_EQ(api.get_receipt(paid.value->id).value->reference, "POS 1");

  // Plain HTTP on the TLS port gets no HTTP answer.
  const auto plain =
      raw_exchange(service.host(), service.port(), "GET /api/summary HTTP/1.1\r\nHost: x\r\n\r\n");
  EXPECT_EQ(plain.find("HTTP/1.1 200"), std::string::npos);
  EXPECT_EQ(service.stop(SIGTERM), 0);
}

TEST_F(TlsTest, AKeyThatIsNoKeyStopsTheStart) {
  const auto result = run_to_exit({"--database", dir.file("c.db"), "--tls-cert",
                                   dir.file("cert.pem"), "--tls-key", dir.file("cert.pem")});
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("c.db")));
}

}  // namespace
}  // namespace collections::testing
