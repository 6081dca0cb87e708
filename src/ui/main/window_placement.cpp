/*
 * Keeps the main window's placement in a QSettings store under three keys and fits a stored
 * rectangle onto the screens there are now. For saving, PlacementOf captures the normal geometry,
 * the maximised flag and the page key, and SavePlacement writes and syncs them. For restoring,
 * LoadPlacement reads them back and ApplyPlacement gathers each screen's available area for
 * RestoredGeometry. ApplyPlacement returns false when no screen overlaps the stored rectangle.
 */
#include "ui/main/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>

namespace r52 {

namespace {

const QString GeometryValue = QStringLiteral("Window/Geometry");
const QString MaximisedValue = QStringLiteral("Window/Maximised");
const QString PageValue = QStringLiteral("Window/Page");

qint64 Area(const QRect& r) {
    // An empty intersection is invalid and counts as 0. The qint64 product keeps large sizes from
    // overflowing int.
    return r.isValid() ? qint64{r.width()} * r.height() : 0;
}

// `r` moved (not resized) so that as much of it as fits lies in `area`, its
// top left corner first.
QRect MovedInto(QRect r, const QRect& area) {
    // Right and bottom are pulled in first, then left and top pushed out, so the top left corner
    // wins when r is larger than area. For example, x 0..1999 in an area of 0..1279 becomes
    // -720..1279, then 0..1999.
    r.moveRight(std::min(r.right(), area.right()));
    r.moveBottom(std::min(r.bottom(), area.bottom()));
    r.moveLeft(std::max(r.left(), area.left()));
    r.moveTop(std::max(r.top(), area.top()));
    return r;
}

} // namespace

QPoint CentredTopLeft(const QRect& area, const QSize& frame) {
    // Negative free space is clamped to 0: a frame 1400 wide in an area 1280 wide at left 0 gets x
    // = 0.
    return {area.left() + std::max(0, (area.width() - frame.width()) / 2),
            area.top() + std::max(0, (area.height() - frame.height()) / 2)};
}

std::unique_ptr<QSettings> OpenPlacementSettings(const QString& directory) {
    if (directory.isEmpty())
        return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                           QStringLiteral("R52config"), QStringLiteral("Window"));
    return std::make_unique<QSettings>(directory + QStringLiteral("/Window.conf"),
                                       QSettings::IniFormat);
}

TWindowPlacement LoadPlacement(const QSettings& store) {
    TWindowPlacement p;
    p.geometry = store.value(GeometryValue).toRect();
    // A missing geometry value converts to an invalid QRect, which means nothing was stored. A
    // missing flag reads as false.
    p.maximised = store.value(MaximisedValue, false).toBool();
    p.pageKey = store.value(PageValue).toString();
    return p;
}

void SavePlacement(const TWindowPlacement& placement, QSettings& store) {
    store.setValue(GeometryValue, placement.geometry);
    store.setValue(MaximisedValue, placement.maximised);
    store.setValue(PageValue, placement.pageKey);
    store.sync();
}

QRect RestoredGeometry(const QRect& stored, const QList<QRect>& screens, const QSize& minimum) {
    if (!stored.isValid())
        return {};
    const QRect* best = nullptr;
    for (const QRect& screen : screens)
        if (Area(screen & stored) > (best ? Area(*best & stored) : 0))
            best = &screen;
    if (!best)
        return {};
    // The size is cut to the screen and then raised to the minimum, so the minimum wins. For
    // example, 2000x1200 on a 1920x1040 screen becomes 1920x1040.
    const QSize size = stored.size().boundedTo(best->size()).expandedTo(minimum);
    return MovedInto(QRect(stored.topLeft(), size), *best);
}

bool ApplyPlacement(QWidget& window, const TWindowPlacement& placement) {
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens << screen->availableGeometry();
    const QRect geometry = RestoredGeometry(placement.geometry, screens, window.minimumSize());
    if (!geometry.isValid())
        return false;
    window.setGeometry(geometry);
    // The normal geometry is set before maximising, so un-maximising returns to the restored
    // rectangle.
    if (placement.maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    return true;
}

TWindowPlacement PlacementOf(const QWidget& window, const QString& pageKey) {
    const bool maximised = window.isMaximized();
    // The normal geometry is used while maximised, so the stored rectangle is the size to return
    // to.
    return {maximised ? window.normalGeometry() : window.geometry(), maximised, pageKey};
}

void CentreOnScreen(QWidget& window) {
    const QScreen* shownOn = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    // With no screen at all, the window is not moved.
    if (shownOn)
        window.move(CentredTopLeft(shownOn->availableGeometry(), window.frameGeometry().size()));
}

} // namespace r52
