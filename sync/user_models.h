// Wire models of signing in and of the user record: the credentials sent to get an access token,
// the token reply, and the user record that is fetched and sent back whole.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// The body sent to obtain an access token; its two members are read and written under the JSON
// keys listed in JsonMembers.
class TQDEModel_TokenRequestCredentials {
public:
    std::string userName;
    // The password as typed by the user.
    std::string passWord;

    // Hands each JSON key with its member pointer to the visitor, in this order; the key strings,
    // not the member names, are the names used in JSON.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("userName", &TQDEModel_TokenRequestCredentials::userName);
        visit("passWord", &TQDEModel_TokenRequestCredentials::passWord);
    }
};

// The reply to a token request: the token together with the identifier and full name of the
// signed-in user.
class TQDEModel_Token {
public:
    // The access token.
    std::string token;
    std::string userID;
    std::string fullName;

    // Same pattern as above: three keys, each spelled exactly as the member it reads or writes.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("token", &TQDEModel_Token::token);
        visit("userID", &TQDEModel_Token::userID);
        visit("fullName", &TQDEModel_Token::fullName);
    }
};

// Every member is a plain string, so a value the service sends as a number or null must be handled
// by the member-reading code, not here.
class TQDEModel_User {
public:
    std::string userName;
    std::string fullName;
    std::string address;
    std::string zip;
    std::string email;
    std::string phone1;
    std::string phone2;
    std::string fax;
    std::string organization;
    std::string city;
    std::string state;
    std::string organizationID;
    std::string role;
    std::string appContainer;
    // These two keys begin with a capital letter, unlike the rest; JSON keys are matched by exact
    // text, so the strings in JsonMembers must keep this spelling.
    std::string ExternalSystemUserID;
    std::string ExternalSystemUserPWD;
    std::string id;

    // Seventeen keys, one per member; a member left out of this list is neither written by
    // WriteJsonMembers nor filled by ReadJsonMembers.
    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("userName", &TQDEModel_User::userName);
        visit("fullName", &TQDEModel_User::fullName);
        visit("address", &TQDEModel_User::address);
        visit("zip", &TQDEModel_User::zip);
        visit("email", &TQDEModel_User::email);
        visit("phone1", &TQDEModel_User::phone1);
        visit("phone2", &TQDEModel_User::phone2);
        visit("fax", &TQDEModel_User::fax);
        visit("organization", &TQDEModel_User::organization);
        visit("city", &TQDEModel_User::city);
        visit("state", &TQDEModel_User::state);
        visit("organizationID", &TQDEModel_User::organizationID);
        visit("role", &TQDEModel_User::role);
        visit("appContainer", &TQDEModel_User::appContainer);
        visit("ExternalSystemUserID", &TQDEModel_User::ExternalSystemUserID);
        visit("ExternalSystemUserPWD", &TQDEModel_User::ExternalSystemUserPWD);
        visit("id", &TQDEModel_User::id);
    }
};

}  // namespace dral
