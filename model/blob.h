// The content of a blob member: bytes or no value. A blob may wait for a controller that reads
// its content on first request; the controller also describes where the content lies, so a
// writer can name it without reading it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/variant_value.h"

namespace dral {

// Where an unread blob lies: the owner's class, the member and the owner's key.
struct TBlobInfo {
    std::string className;
    std::string memberName;
    TVariantValue key;
};

class TBlobController {
public:
    virtual ~TBlobController() = default;
    virtual const TBlobInfo& Info() const = 0;
    // The content; it may raise, and then the blob stays unread.
    virtual std::vector<std::uint8_t> ReadBlob() = 0;
};

class TBlob {
public:
    // Whether the content is there (no controller waits).
    bool IsLoaded() const { return !controller_; }
    // The waiting controller, or nullptr once loaded.
    const TBlobController* Controller() const { return controller_.get(); }
    // Marks the content as still to be read by `controller`.
    void SetController(std::shared_ptr<TBlobController> controller) { controller_ = std::move(controller); }

    // The content, read first when a controller waits; nullopt for no value.
    const std::optional<std::vector<std::uint8_t>>& Content() {
        if (controller_) {
            std::vector<std::uint8_t> bytes = controller_->ReadBlob();
            controller_.reset();
            content_ = std::move(bytes);
        }
        return content_;
    }
    // The content as it is, without reading.
    const std::optional<std::vector<std::uint8_t>>& Peek() const { return content_; }
    // Stores bytes, or no value; a waiting controller is dropped.
    void SetContent(std::optional<std::vector<std::uint8_t>> content) {
        content_ = std::move(content);
        controller_.reset();
    }

private:
    std::optional<std::vector<std::uint8_t>> content_;
    std::shared_ptr<TBlobController> controller_;
};

}  // namespace dral

namespace dral::rt {

template <>
struct TypeMaker<TBlob> {
    static const Type& make() { return registerOpaque<TBlob>(Kind::Record, "TBlob", "UBlob"); }
};

}  // namespace dral::rt
