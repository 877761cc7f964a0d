// Wire models of the audit files a user is assigned: the descriptor with the file's
// information, client, statistics, building, utilities, proposals and documents.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "model/json_writer.h"

namespace dral {

// One user reference, used both for a file's owner and for each entry of the AssignedTo and
// VisibleTo lists.
class TQDEModel_UserAssignment {
public:
    std::string userID;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("userID", &TQDEModel_UserAssignment::userID);
    }
};

// Unlike the other models here, it declares its own ReadJSON instead of relying on JsonMembers
// alone.
class TQDEModel_FileInfo {
public:
    std::string fileId;
    std::string fileType;
    std::string fileState;
    // Kept as the text received; nothing in these models parses it.
    std::string lastUpdated;
    // Held by pointer, so it can be null; code reading it must check first.
    std::unique_ptr<TQDEModel_UserAssignment> owner;
    // These two keys start with a capital letter, unlike the other keys of this model.
    std::vector<TQDEModel_UserAssignment> AssignedTo;
    std::vector<TQDEModel_UserAssignment> VisibleTo;
    // An ISO 8601 date in UTC. The one member without a declared key: written as
    // "siteAssessmentDate" and read from that key in any letter case.
    std::string SiteAssessmentDate;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("fileId", &TQDEModel_FileInfo::fileId);
        visit("fileType", &TQDEModel_FileInfo::fileType);
        visit("fileState", &TQDEModel_FileInfo::fileState);
        visit("lastUpdated", &TQDEModel_FileInfo::lastUpdated);
        visit("owner", &TQDEModel_FileInfo::owner);
        visit("AssignedTo", &TQDEModel_FileInfo::AssignedTo);
        visit("VisibleTo", &TQDEModel_FileInfo::VisibleTo);
        visit("siteAssessmentDate", &TQDEModel_FileInfo::SiteAssessmentDate);
    }
    // Reads the listed members through ReadJsonMembers. When the exact key "siteAssessmentDate" is
    // missing, it then reads the first key that matches it regardless of case. For example, an
    // object with only "SITEASSESSMENTDATE":"x" leaves SiteAssessmentDate set to "x".
    void ReadJSON(const nlohmann::json& object);
};

// The client's company and address as plain texts; zip is a string, so its characters are kept
// exactly as received.
class TQDEModel_FileClientInfo {
public:
    std::string company;
    std::string street;
    std::string state;
    std::string city;
    std::string zip;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("company", &TQDEModel_FileClientInfo::company);
        visit("street", &TQDEModel_FileClientInfo::street);
        visit("state", &TQDEModel_FileClientInfo::state);
        visit("city", &TQDEModel_FileClientInfo::city);
        visit("zip", &TQDEModel_FileClientInfo::zip);
    }
};

// A newly constructed instance has zero for both counts and all four energy-usage figures.
class TQDEModel_FileStatistics {
public:
    int32_t areaCount = 0;
    int32_t areaItemCount = 0;
    double AuditEnergyUsageElectricity = 0;
    double AuditEnergyUsageOil = 0;
    double AuditEnergyUsageGas = 0;
    double AuditEnergyUsageWater = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("areaCount", &TQDEModel_FileStatistics::areaCount);
        visit("areaItemCount", &TQDEModel_FileStatistics::areaItemCount);
        visit("AuditEnergyUsageElectricity", &TQDEModel_FileStatistics::AuditEnergyUsageElectricity);
        visit("AuditEnergyUsageOil", &TQDEModel_FileStatistics::AuditEnergyUsageOil);
        visit("AuditEnergyUsageGas", &TQDEModel_FileStatistics::AuditEnergyUsageGas);
        visit("AuditEnergyUsageWater", &TQDEModel_FileStatistics::AuditEnergyUsageWater);
    }
};

// A tagged value; BuildingInfo keeps two separate lists of these, one for proposed and one for
// real densities.
class TQDEModel_PowerDensity {
public:
    std::string Tag;
    double Value = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("Tag", &TQDEModel_PowerDensity::Tag);
        visit("Value", &TQDEModel_PowerDensity::Value);
    }
};

class TQDEModel_BuildingInfo {
public:
    std::string BuildingType;
    std::string FacilityLabel;
    // The defaults are 0 for both TotalArea and YearBuilt, so an unset value reads as zero.
    double TotalArea = 0;
    int32_t YearBuilt = 0;
    std::string BuildingStatus;
    std::vector<TQDEModel_PowerDensity> ProposedPowerDensities;
    std::vector<TQDEModel_PowerDensity> RealPowerDensities;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("BuildingType", &TQDEModel_BuildingInfo::BuildingType);
        visit("FacilityLabel", &TQDEModel_BuildingInfo::FacilityLabel);
        visit("TotalArea", &TQDEModel_BuildingInfo::TotalArea);
        visit("YearBuilt", &TQDEModel_BuildingInfo::YearBuilt);
        visit("BuildingStatus", &TQDEModel_BuildingInfo::BuildingStatus);
        visit("ProposedPowerDensities", &TQDEModel_BuildingInfo::ProposedPowerDensities);
        visit("RealPowerDensities", &TQDEModel_BuildingInfo::RealPowerDensities);
    }
};

// One utility of the file, with its fuel type and its cost and usage figures.
class TQDEModel_UtilityInfo {
public:
    std::string name;
    std::string fuelType;
    double cost = 0;
    double usage = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &TQDEModel_UtilityInfo::name);
        visit("fuelType", &TQDEModel_UtilityInfo::fuelType);
        visit("cost", &TQDEModel_UtilityInfo::cost);
        visit("usage", &TQDEModel_UtilityInfo::usage);
    }
};

// The savings for one fuel type, with cost and usage each split into peak and non-peak figures;
// FileProposals keeps a list of them.
class TQDEModel_EnergyInfo {
public:
    std::string fuelType;
    double costSavingsInPeak = 0;
    double usageReductionInPeak = 0;
    double costSavingsNonPeak = 0;
    double usageReductionNonPeak = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("fuelType", &TQDEModel_EnergyInfo::fuelType);
        visit("costSavingsInPeak", &TQDEModel_EnergyInfo::costSavingsInPeak);
        visit("usageReductionInPeak", &TQDEModel_EnergyInfo::usageReductionInPeak);
        visit("costSavingsNonPeak", &TQDEModel_EnergyInfo::costSavingsNonPeak);
        visit("usageReductionNonPeak", &TQDEModel_EnergyInfo::usageReductionNonPeak);
    }
};

// One proposal with its identifier, its title and description, and the energy savings it claims
// for each fuel.
class TQDEModel_FileProposals {
public:
    std::string proposalID;
    std::string title;
    std::string description;
    std::vector<TQDEModel_EnergyInfo> energySavings;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("proposalID", &TQDEModel_FileProposals::proposalID);
        visit("title", &TQDEModel_FileProposals::title);
        visit("description", &TQDEModel_FileProposals::description);
        visit("energySavings", &TQDEModel_FileProposals::energySavings);
    }
};

// A document with its page texts; numberOfPages is a separate member, and nothing here ties it to
// the size of pages.
class TQDEModel_FileDocument {
public:
    std::string name;
    // Each page is one string entry, in the order received.
    std::vector<std::string> pages;
    bool isSigned = false;
    int32_t numberOfPages = 0;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("name", &TQDEModel_FileDocument::name);
        visit("pages", &TQDEModel_FileDocument::pages);
        visit("isSigned", &TQDEModel_FileDocument::isSigned);
        visit("numberOfPages", &TQDEModel_FileDocument::numberOfPages);
    }
};

// One entry of the assigned-files reply. DoGetFiles passes id to GetFile, takes fileType from
// fileInfo, and uses fileInfo's SiteAssessmentDate for its look-ahead filter.
class TQDEModel_FileDescriptor {
public:
    // The audit file's identifier.
    std::string id;
    // May be null. The file stages then use an empty file type and an empty date. When
    // daysAfterToday is above zero, the empty date makes IsoDays fail, so BeyondLookAhead leaves
    // the file out.
    std::unique_ptr<TQDEModel_FileInfo> fileInfo;
    std::string programID;
    std::unique_ptr<TQDEModel_FileClientInfo> clientInfo;
    std::unique_ptr<TQDEModel_FileStatistics> fileStatistics;
    std::unique_ptr<TQDEModel_BuildingInfo> buildingInfo;
    // The three lists hold their elements directly rather than by pointer, so an element is never
    // null.
    std::vector<TQDEModel_UtilityInfo> utilities;
    std::vector<TQDEModel_FileProposals> proposals;
    std::vector<TQDEModel_FileDocument> documents;

    template <class Visit>
    static void JsonMembers(Visit&& visit) {
        visit("id", &TQDEModel_FileDescriptor::id);
        visit("fileInfo", &TQDEModel_FileDescriptor::fileInfo);
        visit("programID", &TQDEModel_FileDescriptor::programID);
        visit("clientInfo", &TQDEModel_FileDescriptor::clientInfo);
        visit("fileStatistics", &TQDEModel_FileDescriptor::fileStatistics);
        visit("buildingInfo", &TQDEModel_FileDescriptor::buildingInfo);
        visit("utilities", &TQDEModel_FileDescriptor::utilities);
        visit("proposals", &TQDEModel_FileDescriptor::proposals);
        visit("documents", &TQDEModel_FileDescriptor::documents);
    }
};

}  // namespace dral
