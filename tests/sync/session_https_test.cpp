// The session over HTTPS: the fake's self-signed certificate is refused by the system's
// certificate store before anything is sent, and accepted when the test trusts its file.
#include <gtest/gtest.h>

#include "sync/qde_token.h"
#include "tests/fakeservice/fake_service.h"
#include "tests/fixtures/scratch_dir.h"
#include "tests/sync/service_fixture.h"

namespace dral::testing {
namespace {

class HttpsTest : public ::testing::Test {
protected:
    // Members are constructed in declaration order, not initializer order, so this relies on
    // folder being declared before certificate and certificate before service: the certificate is
    // written into the scratch folder, and the service is then built to serve over it.
    HttpsTest() : certificate(MakeSelfSignedCertificate(folder.path())), service(certificate) {
        service.AddAccount(TestAccount());
    }

    ScratchDir folder{"dral_https"};
    FakeCertificate certificate;
    TFakeService service;
};

TEST_F(HttpsTest, SelfSignedCertificateIsRefusedAndNothingIsSent) {
    TQDEToken session(service.BaseURL());
    // The prefix check confirms the fake hands out an HTTPS address, so the refusal below comes
    // from TLS and not from a plain connection.
    ASSERT_EQ(session.baseURL.rfind("https://", 0), 0u);
    int code = -1;
    std::string error;
    EXPECT_FALSE(session.GetToken("anna", "s3cret pass&word", code, error));
    EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
    EXPECT_NE(error.find("certificate"), std::string::npos) << error;
    // The code stays at its starting -1 because the handshake fails before any status line can
    // arrive.
    EXPECT_EQ(code, -1);
    EXPECT_EQ(session.Token(), "");
    // Zero requests shows the certificate was refused during the handshake, before the credentials
    // could leave the client.
    EXPECT_EQ(service.RequestCount(), 0u);
}

TEST_F(HttpsTest, TrustedCertificateFileLetsTheSessionThrough) {
    TQDEToken session(service.BaseURL());
    // Naming the certificate's own file as the CA file makes the client trust this one self-signed
    // certificate.
    session.restClient->SetCaFile(certificate.certificateFile.string());
    int code = -1;
    std::string error;
    ASSERT_TRUE(session.GetToken("anna", "s3cret pass&word", code, error)) << error;
    ASSERT_TRUE(session.GetUser(code, error)) << error;
    EXPECT_EQ(session.User()->fullName, "Anna Tester");
    EXPECT_TRUE(session.DeleteToken());
    // Three requests reach the service: one to get the token, one to read the user and one to
    // delete the token.
    EXPECT_EQ(service.RequestCount(), 3u);
}

// A redirect never leads from https down to plain http, where the token would travel openly.
TEST_F(HttpsTest, RedirectDownToHttpIsRefused) {
    // Built without a certificate, so this second service is the plain target the redirect points
    // at.
    TFakeService plain;
    plain.SetReply("GET", "Open", FakeResponse{200, "{}", "application/json", {}}, TokenCheck::None);
    // The HTTPS service answers "Moved" with a 302 whose Location is the plain service's "Open"
    // resource.
    service.SetReply("GET", "Moved",
                     FakeResponse{302, "", "application/json", {{"Location", plain.BaseURL() + "/qde/v1/Open"}}},
                     TokenCheck::None);
    TQDEToken session(service.BaseURL());
    session.restClient->SetCaFile(certificate.certificateFile.string());
    int code = -1;
    std::string error;
    // The request is prepared and the access token attached before sending, so following the
    // redirect would carry the token to the plain service.
    session.PrepareRequest(RestMethod::Get, "Moved");
    session.AddAccessToken();
    EXPECT_FALSE(session.Send(code, error, TransportErrorText::Message));
    EXPECT_EQ(error.rfind("Exception: ", 0), 0u) << error;
    // The plain service never receives a request, so the redirect was not followed.
    EXPECT_EQ(plain.RequestCount(), 0u);
}

}  // namespace
}  // namespace dral::testing
