/*
 * Registers TDataModule with rt once, through a function-local static, after the component layer's
 * own types. Its designer size, offsets, resolution and events are published so form text can set
 * them. It is then entered in the component class registry, so FindClass and CreateComponent can
 * make it by name.
 */
#include "platform/data_module.h"

#include "platform/rt/builder.h"

namespace dral {

void RegisterDataModuleTypes() {
    static const bool registered = [] {
        RegisterComponentTypes();
        rt::ClassBuilder<TDataModule, TComponent>("TDataModule", "Classes")
            .visibility(rt::Visibility::Published)
            .property("OldCreateOrder", &TDataModule::OldCreateOrder)
            .property("Height", &TDataModule::Height)
            .property("Width", &TDataModule::Width)
            .property("HorizontalOffset", &TDataModule::HorizontalOffset)
            .property("VerticalOffset", &TDataModule::VerticalOffset)
            .property("PixelsPerInch", &TDataModule::PixelsPerInch)
            .property("OnCreate", &TDataModule::OnCreate)
            .property("OnDestroy", &TDataModule::OnDestroy);
        RegisterClass(rt::classOf<TDataModule>());
        return true;
    }();
    (void)registered;
}

}  // namespace dral
