#include "ui/widgets/cached_box_panel.h"

#include <QApplication>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <map>

namespace sonteva {

namespace {

// Copies kept; the window's boxes need a handful (with and without focus, red-marked ones).
constexpr std::size_t kMostPanels = 64;

// True when every pixel of `r` in `image` (32 bits deep) holds `pixel`.
bool AllPixelsAre(const QImage& image, const QRect& r, quint32 pixel) {
    for (int y = r.top(); y <= r.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + r.left();
        if (!std::all_of(row, row + r.width(), [pixel](quint32 p) { return p == pixel; }))
            return false;
    }
    return true;
}

}  // namespace

CachedBoxPanelStyle::CachedBoxPanelStyle(QStyle* base) : QProxyStyle(base) {}

const QImage* CachedBoxPanelStyle::PanelFor(const QStyleOption* option, QPainter* painter,
                                            const QWidget* widget, QPoint& at) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (frame == nullptr || option->rect.isEmpty()) return nullptr;
    // Only a plain painter on an image (the window's backing store) at a whole-pixel offset:
    // there the copy and the style's drawing are the same operations on the same pixels.
    QPaintEngine* engine = painter->paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    const QImage& screen = *static_cast<const QImage*>(device);
    if (screen.depth() != 32 || screen.devicePixelRatio() != 1) return nullptr;
    const QTransform t = painter->deviceTransform();
    if (t.type() > QTransform::TxTranslate || t.dx() != std::floor(t.dx()) ||
        t.dy() != std::floor(t.dy()))
        return nullptr;
    if (painter->opacity() != 1 ||
        painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return nullptr;
    if (option->palette.base().style() != Qt::SolidPattern) return nullptr;

    // The ground the style would draw over: one colour under the whole box, or no copy.
    const QRect place =
        option->rect.translated(static_cast<int>(t.dx()), static_cast<int>(t.dy()));
    if (!screen.rect().contains(place)) return nullptr;
    const quint32 ground =
        reinterpret_cast<const quint32*>(screen.constScanLine(place.top()))[place.left()];
    if (!AllPixelsAre(screen, place, ground)) return nullptr;

    const Key key{option->rect.size(),
                  static_cast<int>(option->state),
                  frame->lineWidth,
                  frame->midLineWidth,
                  static_cast<int>(frame->features),
                  static_cast<int>(option->direction),
                  option->palette.cacheKey(),
                  static_cast<int>(screen.format()),
                  ground};
    at = option->rect.topLeft();
    for (const Entry& e : cache_)
        if (e.key == key) return &e.panel;

    QImage panel(option->rect.size(), screen.format());
    panel.fill(ground);
    {
        QPainter p(&panel);
        p.setRenderHints(painter->renderHints());
        p.setLayoutDirection(painter->layoutDirection());
        p.setFont(painter->font());
        QStyleOptionFrame local(*frame);
        local.rect.moveTo(0, 0);
        baseStyle()->drawPrimitive(PE_PanelLineEdit, &local, &p, widget);
    }
    if (cache_.size() >= kMostPanels) cache_.clear();
    cache_.push_back(Entry{key, std::move(panel)});
    return &cache_.back().panel;
}

void CachedBoxPanelStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                        QPainter* painter, const QWidget* widget) const {
    if (element == PE_PanelLineEdit) {
        QPoint at;
        if (const QImage* panel = PanelFor(option, painter, widget, at)) {
            painter->drawImage(at, *panel);
            ++copied_;
            return;
        }
        ++drawn_;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

CachedBoxPanelStyle* CachedBoxPanelStyleFor(QWidget* box) {
    // One per style the boxes have, so a box keeps the look of its window.
    static std::map<QString, QPointer<CachedBoxPanelStyle>> shared;
    const QString name = box->style()->name();
    QPointer<CachedBoxPanelStyle>& style = shared[name];
    if (style != nullptr) return style;
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (app == nullptr) return nullptr;
    QStyle* base = QStyleFactory::create(name);
    if (base == nullptr) return nullptr;
    style = new CachedBoxPanelStyle(base);
    style->setParent(app);
    return style;
}

}  // namespace sonteva
