// Reading and writing of the sign-in and user models.
#include "sync/user_models.h"

#include "model/json_members.h"

namespace dral {

void TQDEModel_TokenRequestCredentials::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_TokenRequestCredentials::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TQDEModel_Token::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_Token::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
void TQDEModel_User::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }
void TQDEModel_User::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }

}  // namespace dral
