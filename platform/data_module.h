// TDataModule: a component that holds non-visual components and is read from form text like a
// form, without a window of its own.
#pragma once

#include "platform/components.h"

namespace dral {

class TDataModule : public TComponent {
    DRAL_RT_CLASS(TDataModule)

public:
    // The designer's size and placement, the screen resolution and creation order flag it
    // wrote; kept as read.
    int Height = 150;
    int Width = 215;
    int HorizontalOffset = 0;
    int VerticalOffset = 0;
    int PixelsPerInch = 96;
    bool OldCreateOrder = false;
    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
};

// Registers TDataModule with rt and as a component class (idempotent).
void RegisterDataModuleTypes();

}  // namespace dral
