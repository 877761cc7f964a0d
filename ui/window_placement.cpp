// Stored window rectangles and their placement on the screens.
#include "ui/window_placement.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace dral {

namespace {

constexpr std::int32_t kSmallestApplied = 64;
// Edges beyond this are brought back to it before any arithmetic: a stored rectangle comes from
// a file and may hold any numbers, and Qt's rectangles compute their far edges in int.
constexpr std::int64_t kEdgeLimit = 1 << 24;

int Edge(std::int32_t value) { return static_cast<int>(std::clamp<std::int64_t>(value, -kEdgeLimit, kEdgeLimit)); }

// How far apart two rectangles are (0 when they overlap), squared.
std::int64_t DistanceSquared(const QRect& a, const QRect& b) {
    const std::int64_t dx = std::max<std::int64_t>(
        {0, std::int64_t(b.x()) - (std::int64_t(a.x()) + a.width()), std::int64_t(a.x()) - (std::int64_t(b.x()) + b.width())});
    const std::int64_t dy = std::max<std::int64_t>(
        {0, std::int64_t(b.y()) - (std::int64_t(a.y()) + a.height()), std::int64_t(a.y()) - (std::int64_t(b.y()) + b.height())});
    return dx * dx + dy * dy;
}

}  // namespace

TRect StoredRect(const QRect& geometry) {
    return {geometry.x(), geometry.y(), geometry.x() + geometry.width(), geometry.y() + geometry.height()};
}

QRect GeometryOf(const TRect& rect) {
    const int left = Edge(rect.Left), top = Edge(rect.Top);
    return {left, top, std::max(0, Edge(rect.Right) - left), std::max(0, Edge(rect.Bottom) - top)};
}

// Computed in 64 bits: the edges come from a file and may be anything.
bool IsApplicableRect(const TRect& rect) {
    return std::int64_t(rect.Right) - rect.Left > kSmallestApplied && std::int64_t(rect.Bottom) - rect.Top > kSmallestApplied;
}

QRect PlaceOnScreens(const QRect& geometry, const QList<QRect>& screens) {
    if (screens.isEmpty()) return geometry;
    const QRect* nearest = nullptr;
    std::int64_t nearestDistance = std::numeric_limits<std::int64_t>::max();
    for (const QRect& screen : screens) {
        if (screen.intersects(geometry)) return geometry;
        const std::int64_t distance = DistanceSquared(geometry, screen);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = &screen;
        }
    }
    const int width = std::min(geometry.width(), nearest->width());
    const int height = std::min(geometry.height(), nearest->height());
    const int left = std::clamp(geometry.x(), nearest->x(), nearest->x() + nearest->width() - width);
    const int top = std::clamp(geometry.y(), nearest->y(), nearest->y() + nearest->height() - height);
    return {left, top, width, height};
}

QList<QRect> ScreenAreas() {
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas.append(screen->availableGeometry());
    return areas;
}

QRect NormalGeometry(const QWidget& window) {
    const QRect normal = window.normalGeometry();
    return normal.isValid() ? normal : window.geometry();
}

bool HasPlace(const QWidget& window) { return window.testAttribute(Qt::WA_Moved) || window.windowHandle() != nullptr; }

}  // namespace dral
