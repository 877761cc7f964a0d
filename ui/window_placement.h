// Window rectangles as the workbench configuration keeps them, and their way back onto the
// screens: a stored rectangle is [left, top, right, bottom] of the window's normal geometry
// (its client area, frame not included) with right and bottom exclusive.
#pragma once

#include <QList>
#include <QRect>

#include "model/configuration.h"

class QWidget;

namespace dral {

// The stored form of `geometry`: right = left + width, bottom = top + height.
TRect StoredRect(const QRect& geometry);
// The geometry a stored rectangle gives back (width = right - left); edges far beyond any
// screen are brought within 2^24 pixels of the origin, and a negative extent is none.
QRect GeometryOf(const TRect& rect);
// Whether a stored rectangle is applied at all: wider and taller than 64 pixels.
bool IsApplicableRect(const TRect& rect);

// `geometry` when it touches one of `screens`; otherwise moved onto the nearest screen, keeping
// its size where the screen is large enough and shrinking it to the screen where not. No screens:
// unchanged.
QRect PlaceOnScreens(const QRect& geometry, const QList<QRect>& screens);
// The available areas of the screens connected now.
QList<QRect> ScreenAreas();

// The window's rectangle outside maximised and full-screen states, frame not included.
QRect NormalGeometry(const QWidget& window);
// Whether the window has a place of its own to store: it was shown, or given a place. A window
// that was never either would store where the platform has not put it yet.
bool HasPlace(const QWidget& window);

}  // namespace dral
