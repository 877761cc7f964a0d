// The widgets that show the component layer's controls: which widget each control class gets,
// how a control's state is put on its widget, and the layer's colours, fonts and keys in Qt's
// terms. Only the form window (form_window.h) makes and wires these widgets.
#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>

#include "platform/controls.h"

namespace dral {

// The colour of AColor on this screen: plain colours as they are, system colours from the
// application's palette; clNone, clDefault and unknown system colours are invalid (keep the
// widget's own).
QColor ToQColor(TColor AColor);
// The font's family, pixel height and styles.
QFont ToQFont(const TFont& AFont);
// The virtual-key code of a Qt key (F9 is 120, "A" is 65), 0 for keys without one here.
int VirtualKeyOf(int AQtKey);

// A new widget for AControl inside AParent: a push button, label, line edit, framed panel,
// check box, plain-text memo, or a bare widget for any other control.
QWidget* CreateControlWidget(TControl& AControl, QWidget* AParent);
// Puts AControl's state (geometry, caption or text, checks, lines, visibility, enabling,
// colour and font) on its widget.
void ShowControlState(TControl& AControl, QWidget& AWidget);
// Puts a form's caption, size, colour and font on its window.
void ShowFormState(TCustomForm& AForm, QWidget& AWindow);

}  // namespace dral
