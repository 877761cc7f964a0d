// A fake service with one account, and a session on it, for the service suites.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sync/qde_token.h"
#include "tests/fakeservice/fake_service.h"

namespace dral::testing {

inline FakeAccount TestAccount() {
    FakeAccount account;
    account.userName = "anna";
    account.password = "s3cret pass&word";
    account.userID = "U-17";
    account.fullName = "Anna Tester";
    account.user = {{"userName", "anna"},     {"fullName", "Anna Tester"}, {"email", "anna@example.invalid"},
                    {"organization", "Acme"}, {"role", "Auditor"},         {"ExternalSystemUserID", "ext-old"},
                    {"ExternalSystemUserPWD", "ext-password-9"}};
    return account;
}

class ServiceTest : public ::testing::Test {
protected:
    ServiceTest() {
        service.AddAccount(TestAccount());
        session = std::make_unique<TQDEToken>(service.BaseURL());
    }

    // Signs the session in; fails the test when that does not work.
    void SignIn() {
        int code = 0;
        std::string error;
        ASSERT_TRUE(session->GetToken("anna", "s3cret pass&word", code, error)) << error;
        service.ClearJournal();
    }

    TFakeService service;
    std::unique_ptr<TQDEToken> session;
};

}  // namespace dral::testing
