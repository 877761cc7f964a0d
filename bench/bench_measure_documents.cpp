// Reading and writing a measure library of 1,000 measures, each with a transformation whose
// action has area and control targets, manual and calculated incentives, an automatic item
// replacement and parse trees: bytes per second of the JSON text.
#include <benchmark/benchmark.h>

#include <string>

#include "model/json_document.h"
#include "model/measure_documents.h"

namespace dral {
namespace {

std::unique_ptr<Operand> VariableOperand(const std::string& name) {
    auto operand = std::make_unique<Operand>();
    // The _type string tells which member holds the operand: _variable here, _literal or
    // _expression in the other builders.
    operand->_type = "variable";
    operand->_variable = name;
    return operand;
}

std::unique_ptr<Operand> LiteralOperand(const std::string& value) {
    auto operand = std::make_unique<Operand>();
    operand->_type = "literal";
    operand->_literal = value;
    return operand;
}

// (name * factor) > limit
std::unique_ptr<Expression> ComparisonTree(const std::string& name, int n) {
    auto product = std::make_unique<Expression>();
    product->_operator = "*";
    product->_operand1 = VariableOperand(name);
    product->_operand2 = LiteralOperand(std::to_string(n % 7 + 1));
    auto tree = std::make_unique<Expression>();
    tree->_operator = ">";
    // The left side nests the product as an "expression" operand, so each tree is two levels deep.
    tree->_operand1 = std::make_unique<Operand>();
    tree->_operand1->_type = "expression";
    tree->_operand1->_expression = std::move(product);
    // For n = 3 the tree is (name * 4) > 30, since the factor is n % 7 + 1, which ranges from 1 to
    // 7, and the limit is n * 10.
    tree->_operand2 = LiteralOperand(std::to_string(n * 10));
    return tree;
}

std::unique_ptr<Filter> LampFilter(int n) {
    auto filter = std::make_unique<Filter>();
    filter->classIdentifier = "Lighting";
    filter->filterMode = "include";
    // The hash differs for each n, and the range's upper bound is n % 100, for example "0" to "45"
    // for n = 145.
    filter->filterHash = "hash-" + std::to_string(n);
    filter->propertiesV1 = std::make_unique<FilterPropertiesV1>();
    filter->propertiesV1->combineOperator = "and";
    FilterPropertyItem& item = filter->propertiesV1->items.emplace_back();
    item.matchOperator = "regex";
    item.name = "Lamp Type";
    item._type = "string";
    item.regexes = {"^T8", "^T12"};
    item.ranges.push_back({"0", std::to_string(n % 100)});
    return filter;
}

Measure GeneratedMeasure(int n) {
    const std::string id = std::to_string(n);
    Measure measure;
    measure.id = "measure-" + id;
    measure.programID = "program-1";
    measure.title = "LED retrofit " + id;
    // The description holds a non-ASCII UTF-8 sequence, so reading and writing also deal with
    // multibyte text.
    measure.description = "Replace fluorescent lamps with LED lamps (B\xC3\xBCro " + id + ")";
    // The text condition matches the parse tree set below; for n = 3 it is "Wattage * 4 > 30".
    measure.preCondition = "Wattage * " + std::to_string(n % 7 + 1) + " > " + std::to_string(n * 10);
    measure.uniqueMeasureCode = "LED-" + id;
    measure.measureType = "Lighting";
    measure.preConditionParseTree = ComparisonTree("Wattage", n);
    measure.areaItemClassHandling = std::make_unique<MeasureAreaItemClassHandling>();
    measure.areaItemClassHandling->allowAreaItems = true;
    measure.scopeHandling = std::make_unique<MeasureScopeHandling>();
    // The scope lists the next measure's id, for example measure-4 for n = 3.
    measure.scopeMeasureIDs = {"measure-" + std::to_string(n + 1)};
    measure.lifeTimeInYears = 12.5;

    TransformationV1& transformation = measure.transformations.emplace_back();
    transformation.id = "transformation-" + id;
    transformation.operation = "replace";
    transformation.filter = LampFilter(n);
    transformation.actionV1 = std::make_unique<TransformationActionV1>();
    TransformationActionV1& action = *transformation.actionV1;
    // For n = 45 this gives {"S100_1":"LED","F1":5}, because F1 is n % 40.
    action.jsonObject = R"({"S100_1":"LED","F1":)" + std::to_string(n % 40) + "}";
    action.unitInstallationCost = 12.5;
    action.unitItemCost = 30.25 + n;
    action.unitMaterialTax = 0.07;
    action.incentive = ComparisonTree("Count", n);
    action.estimatedUnitLifetimeYears = 15;
    // There are three area targets. Target t has count n % 9 + t, and its single control target
    // shares the target's areaCompareID and uses the filter LampFilter(n + t).
    for (int t = 0; t < 3; ++t) {
        AreaTarget& target = action.targets.emplace_back();
        target.areaCompareID = "area-" + std::to_string(t);
        target.count = n % 9 + t;
        target.usedInProposal = true;
        target.installationDateTime = "2024-05-01T08:30:00.000Z";
        target.newOperatingSchedule = 2500;
        ControlTarget& control = target.controlTargets.emplace_back();
        control.controlSavingsPercentage = 22.5;
        control.areaCompareID = target.areaCompareID;
        control.filter = LampFilter(n + t);
    }

    ManualIncentive& manual = measure.manualIncentives.emplace_back();
    manual.id = "manual-" + id;
    manual.title = "Bonus";
    manual.amount = 100.5;
    CalculatedIncentive& calculated = measure.calculatedIncentives.emplace_back();
    calculated.id = "calculated-" + id;
    calculated.title = "Per fixture";
    calculated.amountExpression = ComparisonTree("Fixture Count", n);

    AutomaticAreaItemReplacement& replacement = measure.automaticAreaItems.emplace_back();
    replacement.id = "replacement-" + id;
    replacement.choiceConditionParseTree = ComparisonTree("Lamp Count", n);
    replacement.jsonObject = R"({"S100_1":"T8"})";
    // The accessory is brace-initialised with an id, a count of 2 and an empty JSON object.
    replacement.accessories.push_back({"accessory-" + id, 2, "{}"});
    replacement.unitItemCost = 19.99;
    replacement.arrayIndex = n % 4;
    // A fresh tree is dereferenced and copied into the requirements list, so the list holds values
    // and not pointers.
    measure.preConditionDataRequirements.push_back(*ComparisonTree("Wattage", n));
    return measure;
}

const std::string& LibraryText() {
    // The static lambda runs on the first call only, so both benchmarks share one generated text
    // and never time its generation.
    static const std::string text = [] {
        TMeasures library;
        for (int n = 0; n < 1000; ++n) library.items.push_back(GeneratedMeasure(n));
        return WriteJsonDocument(library);
    }();
    return text;
}

void BM_ReadMeasureLibrary(benchmark::State& state) {
    const std::string& text = LibraryText();
    for (auto _ : state) {
        // Each iteration parses the whole text into a new library, which is freed when the next
        // iteration begins.
        std::unique_ptr<TMeasures> library = ReadJsonDocument<TMeasures>(text);
        benchmark::DoNotOptimize(library.get());
    }
    // Throughput is the text length times the iteration count; the "bytes" counter also reports
    // the document size itself.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ReadMeasureLibrary)->Unit(benchmark::kMillisecond);

void BM_WriteMeasureLibrary(benchmark::State& state) {
    // The writer serialises a library read back from the text, so it writes what reading produces
    // and not the generated objects.
    const std::unique_ptr<TMeasures> library = ReadJsonDocument<TMeasures>(LibraryText());
    size_t bytes = 0;
    for (auto _ : state) {
        std::string text = WriteJsonDocument(*library);
        // The size from the last write is the one used for the throughput figure.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_WriteMeasureLibrary)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace dral
