// Shared by the wire model files: the two member functions every model class defines from its
// member list.
#pragma once

#include "model/json_members.h"

// Defines Class::WriteJSON and Class::ReadJSON by the class's JsonMembers list.
#define DRAL_WIRE_MODEL_JSON(Class)                                                        \
    void Class::WriteJSON(JsonWriter& w) const { WriteJsonMembers(w, *this); }             \
    void Class::ReadJSON(const nlohmann::json& object) { ReadJsonMembers(object, *this); }
