#include "ui/widgets/cached_box_panel.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QWidget>

#include <algorithm>
#include <map>

#include "ui/widgets/direct_pixels.h"

namespace sonteva {

namespace {

// Copies kept; the window's boxes need a handful (with and without focus, red-marked ones).
constexpr std::size_t kMostPanels = 64;

quint32 PixelAt(const QImage& image, int x, int y) {
    return reinterpret_cast<const quint32*>(image.constScanLine(y))[x];
}

// True when the pixels `at` + each of `offsets` in `image` (32 bits deep) all hold `pixel`.
bool AllPixelsAre(const QImage& image, QPoint at, const std::vector<QPoint>& offsets,
                  quint32 pixel) {
    return std::all_of(offsets.begin(), offsets.end(), [&](QPoint o) {
        return PixelAt(image, at.x() + o.x(), at.y() + o.y()) == pixel;
    });
}

}  // namespace

CachedBoxPanelStyle::CachedBoxPanelStyle(QStyle* base) : QProxyStyle(base) {}

const QImage* CachedBoxPanelStyle::PanelFor(const QStyleOption* option, QPainter* painter,
                                            const QWidget* widget, QPoint& at) const {
    const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
    if (frame == nullptr || option->rect.isEmpty()) return nullptr;
    // Only a plain painter on an image (the window's backing store) at a whole-pixel offset:
    // there the copy and the style's drawing are the same operations on the same pixels.
    QPoint offset;
    const QImage* pixels = DirectPixelsOf(*painter, offset);
    if (pixels == nullptr) return nullptr;
    const QImage& screen = *pixels;
    if (option->palette.base().style() != Qt::SolidPattern) return nullptr;

    // The ground the style would draw over: one colour wherever the panel lets it show
    // through, or no copy. (Where the panel is opaque the style's pixels do not depend on it.)
    const QRect place = option->rect.translated(offset);
    if (!screen.rect().contains(place)) return nullptr;
    const quint32 ground = PixelAt(screen, place.left(), place.top());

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
    const auto copyOf = [&](const Entry& e) {
        return AllPixelsAre(screen, place.topLeft(), e.seeThrough, ground) ? &e.panel : nullptr;
    };
    for (const Entry& e : cache_)
        if (e.key == key) return copyOf(e);

    // The panel over the ground, and over black and over white: where those two differ, the
    // ground shows through.
    const auto panelOver = [&](quint32 under) {
        QImage panel(option->rect.size(), screen.format());
        panel.fill(under);
        QPainter p(&panel);
        p.setRenderHints(painter->renderHints());
        p.setLayoutDirection(painter->layoutDirection());
        p.setFont(painter->font());
        QStyleOptionFrame local(*frame);
        local.rect.moveTo(0, 0);
        baseStyle()->drawPrimitive(PE_PanelLineEdit, &local, &p, widget);
        p.end();
        return panel;
    };
    Entry entry{key, panelOver(ground), {}};
    const QImage overBlack = panelOver(0xFF000000u);
    const QImage overWhite = panelOver(0xFFFFFFFFu);
    for (int y = 0; y < overBlack.height(); ++y)
        for (int x = 0; x < overBlack.width(); ++x)
            if (PixelAt(overBlack, x, y) != PixelAt(overWhite, x, y))
                entry.seeThrough.emplace_back(x, y);
    if (cache_.size() >= kMostPanels) cache_.clear();
    cache_.push_back(std::move(entry));
    return copyOf(cache_.back());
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
