#pragma once
// Checks that a plot as laid out now shows every label whole: each category
// label of a bar chart and each letter and position label of the heat map
// holds its full text, has room for it in the font it is drawn with, overlaps
// no other label and lies inside the plot. Header only; the test links the
// charts.

#include <QBarCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>
#include <vector>

#include "plots/Charts.h"

namespace quillon::testing {

namespace detail {

struct PlacedLabel {
    QString text;
    QRectF rect;
};

// Why the labels do not all fit in bounds without overlapping; empty if they do.
inline QString overlapProblem(const std::vector<PlacedLabel>& labels, const QRectF& bounds) {
    for (size_t i = 0; i < labels.size(); ++i) {
        const QRectF r = labels[i].rect;
        if (!bounds.adjusted(-0.5, -0.5, 0.5, 0.5).contains(r))
            return QStringLiteral("«%1» lies outside the plot").arg(labels[i].text);
        for (size_t j = i + 1; j < labels.size(); ++j)
            if (r.adjusted(0.5, 0.5, -0.5, -0.5).intersects(labels[j].rect))
                return QStringLiteral("«%1» overlaps «%2»").arg(labels[i].text, labels[j].text);
    }
    return {};
}

}  // namespace detail

// The category labels of a bar chart view: one whole label per category,
// centred on its bar.
inline QString categoryLabelProblem(QChartView* view) {
    if (!view || !view->chart())
        return QStringLiteral("no chart");
    QChart* chart = view->chart();
    QBarCategoryAxis* axis = nullptr;
    for (QAbstractAxis* a : chart->axes())
        if (auto* c = qobject_cast<QBarCategoryAxis*>(a))
            axis = c;
    if (!axis)
        return QStringLiteral("no category axis");
    const bool vertical = axis->orientation() == Qt::Vertical;
    const QStringList categories = axis->categories();
    QAbstractSeries* series = chart->series().value(0);
    std::vector<detail::PlacedLabel> placed;
    for (int i = 0; i < categories.size(); ++i) {
        QGraphicsSimpleTextItem* label = nullptr;
        for (QGraphicsItem* item : view->scene()->items())
            if (item->data(plots::kCategoryLabelKey).toBool())
                if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item);
                    t && t->text() == categories[i])
                    label = t;
        if (!label || !label->isVisible())
            return QStringLiteral("no whole label «%1»").arg(categories[i]);
        // The room the label takes, from the font it is drawn in.
        const QFontMetricsF fm(label->font());
        const QRectF rect =
            label->mapRectToScene(QRectF(0, 0, fm.horizontalAdvance(label->text()), fm.height()));
        const QPointF bar = chart->mapToScene(
            chart->mapToPosition(vertical ? QPointF(0, i) : QPointF(i, 0), series));
        if (vertical ? std::abs(rect.center().y() - bar.y()) > 1.0
                     : std::abs(rect.center().x() - bar.x()) > 1.0)
            return QStringLiteral("«%1» is not beside its bar").arg(categories[i]);
        placed.push_back({categories[i], rect});
    }
    return detail::overlapProblem(placed, QRectF(view->rect()));
}

// The figures the chart's value axes show now (visible axis labels that are
// numbers), in no particular order.
inline QStringList axisFigures(QChartView* view) {
    QStringList figures;
    static const QRegularExpression figure(QStringLiteral("^[0-9][0-9 ,e+-]*$"));
    for (QGraphicsItem* item : view->scene()->items())
        if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
            if (figure.match(text->toPlainText()).hasMatch())
                figures << text->toPlainText();
    return figures;
}

// The heat map view's labels and legend, in the view's own font.
inline QString heatMapLabelProblem(QWidget* heatMap) {
    const plots::HeatMapLayout layout = plots::shownHeatMapLayout(heatMap);
    if (layout.letters.isEmpty())
        return QStringLiteral("not a heat map");
    const QFontMetricsF fm(heatMap->font());
    std::vector<detail::PlacedLabel> placed;
    const auto room = [&](const QString& text, const QRectF& rect) {
        if (fm.horizontalAdvance(text) > rect.width() + 0.01 || fm.height() > rect.height() + 0.01)
            return QStringLiteral("no room for «%1»").arg(text);
        if (rect.intersects(layout.grid))
            return QStringLiteral("«%1» covers the grid").arg(text);
        placed.push_back({text, rect});
        return QString();
    };
    for (int l = 0; l < layout.letters.size(); ++l)
        if (const QString p = room(layout.letters[l], layout.letterLabels[size_t(l)]); !p.isEmpty())
            return p;
    for (size_t p = 0; p < layout.positionLabels.size(); ++p)
        if (const QString q = room(QString::number(p + 1), layout.positionLabels[p]); !q.isEmpty())
            return q;
    QFont bold = heatMap->font();
    bold.setBold(true);
    const QRectF legend = QFontMetricsF(bold).boundingRect(
        layout.legendRect, Qt::AlignHCenter | Qt::TextWordWrap, layout.legend);
    if (legend.height() > layout.legendRect.height() + 0.01 ||
        legend.width() > layout.legendRect.width() + 0.01)
        return QStringLiteral("the legend does not fit");
    placed.push_back({QStringLiteral("легенда"), layout.legendRect});
    if (const QString p = room(QStringLiteral("Позиция в слове"), layout.axisTitleRect);
        !p.isEmpty())
        return p;
    return detail::overlapProblem(placed, QRectF(heatMap->rect()));
}

}  // namespace quillon::testing
