/*
 * Draws a Picture as a graph scene that can be zoomed and panned, and writes that scene out as PNG
 * or SVG. The constructor turns layout positions into scene coordinates. It adds every edge line
 * first and then each word as a clickable circle with a label, so circles and labels sit above the
 * lines. ZoomingView shows the scene, and WordItem forwards clicks to the window's wordClicked
 * signal. savePng and saveSvg both render the items' bounding box with a 10-unit margin.
 */
#include "browse/NetworkWindow.h"

#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "core/Error.h"

namespace quillon {

namespace {

// Zooms with the wheel, pans by dragging.
class ZoomingView : public QGraphicsView {
  public:
    explicit ZoomingView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
        setDragMode(QGraphicsView::ScrollHandDrag);
        setRenderHint(QPainter::Antialiasing);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        // One 120-unit wheel notch scales by 1.0015^120 ≈ 1.20, and turning back by the same
        // amount gives the reciprocal factor. AnchorUnderMouse keeps the point under the cursor
        // fixed while the scale changes.
        const double factor = std::pow(1.0015, event->angleDelta().y());
        scale(factor, factor);
    }
};

// A word: a circle that reports clicks.
class WordItem : public QGraphicsEllipseItem {
  public:
    WordItem(const QRectF& r, QString word, NetworkWindow* window)
        : QGraphicsEllipseItem(r), word_(std::move(word)), window_(window) {}

  protected:
    // A press anywhere on the circle emits the window's signal with this item's word.
    void mousePressEvent(QGraphicsSceneMouseEvent*) override { emit window_->wordClicked(word_); }

  private:
    QString word_;
    NetworkWindow* window_;
};

}  // namespace

NetworkWindow::NetworkWindow(const picture::Picture& p, QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Сеть слов"));
    scene_ = new QGraphicsScene(this);
    const double spread = 60.0;  // scene units per layout unit
    // The value is at least 1, so the radius formula never divides by zero, even when every
    // frequency is 0.
    const int topFrequency =
        p.frequency.empty()
            ? 1
            : std::max(1, *std::max_element(p.frequency.begin(), p.frequency.end()));
    // These defaults apply only when there are no edges.
    double low = 0, high = 1;
    if (!p.strength.empty()) {
        low = *std::min_element(p.strength.begin(), p.strength.end());
        high = *std::max_element(p.strength.begin(), p.strength.end());
    }
    for (std::size_t i = 0; i < p.edges.size(); ++i) {
        const QPointF a = p.position[static_cast<std::size_t>(p.edges[i].first)] * spread;
        const QPointF b = p.position[static_cast<std::size_t>(p.edges[i].second)] * spread;
        // Strengths are scaled to the range 0..1 across all edges, giving pen widths from 0.5 to
        // 4.5. With low 10 and high 14, a strength of 12 gives share 0.5 and a 2.5-wide pen. When
        // all strengths are equal, every edge gets share 1.
        const double share = high > low ? (p.strength[i] - low) / (high - low) : 1.0;
        auto* line =
            scene_->addLine(QLineF(a, b), QPen(QColor(120, 120, 120, 160), 0.5 + 4 * share));
        line->setToolTip(QStringLiteral("%1 — %2: %3")
                             .arg(p.words[p.edges[i].first], p.words[p.edges[i].second])
                             .arg(p.strength[i], 0, 'f', 3));
    }
    for (std::size_t i = 0; i < p.words.size(); ++i) {
        // The radius grows with the square root of the frequency share, from 4 to 20: a word at a
        // quarter of the top frequency gets 4 + 16·0.5 = 12.
        const double radius =
            4 + 16 * std::sqrt(static_cast<double>(p.frequency[i]) / topFrequency);
        const QPointF c = p.position[i] * spread;
        auto* node = new WordItem(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                                  p.words[static_cast<qsizetype>(i)], this);
        // Consecutive communities get hues 47 degrees apart; since 47 and 360 share no factor, 360
        // consecutive community numbers all get different hues.
        node->setBrush(QColor::fromHsv((p.community[i] * 47) % 360, 150, 235));
        node->setPen(QPen(Qt::darkGray, 0.5));
        node->setToolTip(QStringLiteral("%1: частота %2")
                             .arg(p.words[static_cast<qsizetype>(i)])
                             .arg(p.frequency[i]));
        scene_->addItem(node);
        auto* label = scene_->addSimpleText(p.words[static_cast<qsizetype>(i)]);
        label->setPos(c.x() + radius, c.y() - radius);
        // The label ignores mouse buttons, so a press on it passes to the item underneath.
        label->setAcceptedMouseButtons(Qt::NoButton);
    }
    auto* view = new ZoomingView(scene_, this);
    view->setObjectName(QStringLiteral("View"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view);
    resize(900, 700);
}

void NetworkWindow::savePng(const QString& path) const {
    // A margin of 10 scene units on each side; the image has two pixels per scene unit and at
    // least one pixel in each direction.
    const QRectF area = scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10);
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * 2))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * 2))),
                 QImage::Format_ARGB32);
    // A freshly constructed QImage has uninitialised pixels, so it is filled white before drawing.
    image.fill(Qt::white);
    {
        // The painter ends when this scope closes, before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        scene_->render(&painter, QRectF(image.rect()), area);
    }
    if (!image.save(path, "PNG")) {
        throw Error(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
}

void NetworkWindow::saveSvg(const QString& path) const {
    const QRectF area = scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10);
    QSvgGenerator svg;
    svg.setFileName(path);
    // The SVG's size and view box both equal the margined area moved to start at the origin, so
    // one scene unit maps to one SVG unit.
    svg.setSize(area.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), area.size()));
    svg.setTitle(QStringLiteral("Сеть слов"));
    QPainter painter;
    // Only a failure to start painting is reported as an error.
    if (!painter.begin(&svg)) {
        throw Error(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    scene_->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    painter.end();
}

}  // namespace quillon
