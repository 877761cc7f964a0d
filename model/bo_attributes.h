// The metadata attributes of the audit data model: presentation, synchronisation, hashing and
// persistence markers attached to classes, properties and fields through the run-time type
// builders (`.attr<DisplayNameAttribute>("Name")`) and found with the type layer's own queries
// (`ClassType::findAttribute`, `Member::attribute`). Arguments are kept unchanged.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/rt/member.h"

namespace dral {

// Grade of a required-field rule.
enum TRuleResultType : std::uint8_t { rrtError = 0, rrtWarning = 1, rrtInformation = 2 };

// Display label of a class or property.
class DisplayNameAttribute : public rt::Attribute {
public:
    explicit DisplayNameAttribute(std::string name) : FName(std::move(name)) {}
    const std::string& Name() const { return FName; }

private:
    std::string FName;
};

// Display group of a property and its icon name.
class DisplayGroupAttribute : public rt::Attribute {
public:
    DisplayGroupAttribute(std::string name, std::string image) : FName(std::move(name)), FImage(std::move(image)) {}
    const std::string& Name() const { return FName; }
    const std::string& Image() const { return FImage; }

private:
    std::string FName;
    std::string FImage;
};

// Group names of a class in display order, joined by "~~##~~".
class DisplayGroupOrderAttribute : public rt::Attribute {
public:
    explicit DisplayGroupOrderAttribute(std::string order) : FOrder(std::move(order)) {}
    const std::string& Order() const { return FOrder; }

private:
    std::string FOrder;
};

// Whether a property shows in the detail view; an area property carrying it with True is offered
// to scripts unless a MobileHideAttribute comes first.
class VisibleInDetailViewAttribute : public rt::Attribute {
public:
    explicit VisibleInDetailViewAttribute(bool visible) : FVisible(visible) {}
    bool Visible() const { return FVisible; }

private:
    bool FVisible;
};

class VisibleInListViewAttribute : public rt::Attribute {
public:
    explicit VisibleInListViewAttribute(bool visible) : FVisible(visible) {}
    bool Visible() const { return FVisible; }

private:
    bool FVisible;
};

// The property takes its values from the named value list.
class ValueListAttribute : public rt::Attribute {
public:
    ValueListAttribute(std::string typeName, bool allowManualEntries)
        : FTypeName(std::move(typeName)), FAllowManualEntries(allowManualEntries) {}
    const std::string& TypeName() const { return FTypeName; }
    bool AllowManualEntries() const { return FAllowManualEntries; }

private:
    std::string FTypeName;
    bool FAllowManualEntries;
};

// Entry length limit of a text property (not a column width).
class StringSizeAttribute : public rt::Attribute {
public:
    explicit StringSizeAttribute(std::int32_t size) : FSize(size) {}
    std::int32_t Size() const { return FSize; }

private:
    std::int32_t FSize;
};

// A required field and how a missing value is graded.
class RuleRequiredFieldAttribute : public rt::Attribute {
public:
    RuleRequiredFieldAttribute(std::string customMessageTemplate, TRuleResultType resultType,
                               std::string analysisFunctionName)
        : FCustomMessageTemplate(std::move(customMessageTemplate)), FResultType(resultType),
          FAnalysisFunctionName(std::move(analysisFunctionName)) {}
    const std::string& CustomMessageTemplate() const { return FCustomMessageTemplate; }
    TRuleResultType ResultType() const { return FResultType; }
    const std::string& AnalysisFunctionName() const { return FAnalysisFunctionName; }

private:
    std::string FCustomMessageTemplate;
    TRuleResultType FResultType;
    std::string FAnalysisFunctionName;
};

// Markers without arguments.

// The anchor class of the local data.
class AnchorAttribute : public rt::Attribute {};
// The property holds a secret the user entered.
class PasswordAttribute : public rt::Attribute {};
// The entity is stored on its own.
class StandAlonePersistenceAttribute : public rt::Attribute {};
// The property is left out of the content hash.
class ExcludeFromHashAttribute : public rt::Attribute {};
class ValueListBOAttribute : public rt::Attribute {};
// Stops a property from being offered to scripts.
class MobileHideAttribute : public rt::Attribute {};
// The field is not written to the synchronisation JSON.
class MobileNoSyncAttribute : public rt::Attribute {};
class PortalSyncInAttribute : public rt::Attribute {};
class PortalSyncoutAttribute : public rt::Attribute {};
class MobileTreatAsPicklistAttribute : public rt::Attribute {};
// Only the identifier of the referenced entity is written.
class SyncOIDOnlyAttribute : public rt::Attribute {};

}  // namespace dral
