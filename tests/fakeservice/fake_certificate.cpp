// A self-signed certificate for the fake service's HTTPS mode, made with OpenSSL.
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>

#include "tests/fakeservice/fake_service.h"

namespace dral::testing {

namespace {

// Adapts an OpenSSL free function into a unique_ptr deleter, so the key, the certificate and the
// extensions are released on every path, including when Check throws.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Freer<EVP_PKEY, EVP_PKEY_free>>;
using CertificatePtr = std::unique_ptr<X509, Freer<X509, X509_free>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Freer<X509_EXTENSION, X509_EXTENSION_free>>;

// Throws a runtime_error naming the step that failed, so failures surface as exceptions rather
// than as return codes.
void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string("cannot make the test certificate: ") + what);
}

// The certificate is both issuer and subject in the context, and no config database is used; -1
// appends the extension at the end of the list.
void AddExtension(X509* certificate, int nid, const char* value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    ExtensionPtr extension(X509V3_EXT_conf_nid(nullptr, &context, nid, value));
    Check(extension != nullptr, "extension");
    Check(X509_add_ext(certificate, extension.get(), -1) == 1, "add extension");
}

// Opens the file in binary mode, and fclose runs when the pointer goes out of scope; the write
// callback must return 1, as the PEM writers do on success.
void WritePem(const std::filesystem::path& path, const std::function<int(FILE*)>& write) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    Check(file != nullptr, "open file");
    Check(write(file.get()) == 1, "write file");
}

}  // namespace

FakeCertificate MakeSelfSignedCertificate(const std::filesystem::path& folder) {
    KeyPtr key(EVP_EC_gen("P-256"));
    Check(key != nullptr, "key");
    CertificatePtr certificate(X509_new());
    Check(certificate != nullptr, "certificate");
    // Version value 2 means X.509 v3, which is needed for the extensions added below.
    X509_set_version(certificate.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
    // Valid from one hour in the past to one day ahead, so small clock differences do not make it
    // not yet valid.
    X509_gmtime_adj(X509_getm_notBefore(certificate.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 24 * 3600);
    X509_set_pubkey(certificate.get(), key.get());
    X509_NAME* name = X509_get_subject_name(certificate.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Fake service"), -1,
                               -1, 0);
    // Using the subject name as the issuer name makes the certificate self-signed.
    X509_set_issuer_name(certificate.get(), name);
    AddExtension(certificate.get(), NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(certificate.get(), NID_key_usage, "critical,digitalSignature,keyCertSign");
    // The subject alternative name carries the loopback IP, which clients connecting by address
    // check against.
    AddExtension(certificate.get(), NID_subject_alt_name, "IP:127.0.0.1");
    AddExtension(certificate.get(), NID_subject_key_identifier, "hash");
    // X509_sign returns the signature length, so only a positive value means success.
    Check(X509_sign(certificate.get(), key.get(), EVP_sha256()) > 0, "sign");

    FakeCertificate files{folder / "fake-service.crt", folder / "fake-service.key"};
    WritePem(files.certificateFile, [&](FILE* f) { return PEM_write_X509(f, certificate.get()); });
    WritePem(files.keyFile, [&](FILE* f) {
        // The private key is written without encryption, since no cipher is given.
        return PEM_write_PrivateKey(f, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    return files;
}

}  // namespace dral::testing
