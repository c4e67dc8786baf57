/*
 * Builds the chart widgets for text statistics and saves any of them as a PNG or SVG file. The
 * widgets are letter and part-of-speech bars, a word-length histogram with its average, a log-log
 * rank-frequency curve with its fitted line, a frequency spectrum, a letter-by-position heat map
 * and dispersion strips. Every bar chart goes through barChart, which builds the series and axes
 * and then hands the category axis to CategoryLabels; that class draws the labels itself and
 * places them again each time the plot area changes. The heat map's geometry comes only from
 * heatMapLayout, so painting, tooltips and shownHeatMapLayout all see the same rectangles.
 * layOutOffscreen lays a widget out without a window, so that these deferred layouts settle before
 * the widget is grabbed or rendered.
 */
#include "plots/Charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QHelpEvent>
#include <QHorizontalBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QLocale>
#include <QLogValueAxis>
#include <QPainter>
#include <QPixmap>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/Error.h"

namespace quillon::plots {

namespace {

// A number on screen: Russian decimal comma, whatever the system's locale.
QString number(double v, int decimals) {
    // The static locale is built once, on first use, and reused by every call. Format 'f' gives a
    // fixed count of decimals, so number(1.0204, 3) gives "1,020".
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(v, 'f', decimals);
}

// The fit as the charts show it: "s = 1,020, R² = 0,980".
QString fitLabel(const ZipfFit& fit) {
    return QStringLiteral("s = ") + number(fit.exponent, 3) + QStringLiteral(", R² = ") +
           number(fit.r2, 3);
}

// state is the hovered flag from a series signal: true shows the text at the cursor's screen
// position, and false hides any tooltip.
void showTip(bool state, const QString& text) {
    if (state)
        QToolTip::showText(QCursor::pos(), text);
    else
        QToolTip::hideText();
}

// The common finish for every chart. Animation is off, so a chart is drawn at its final geometry
// at once. The object name is how callers and tests find the view. The QChartView takes ownership
// of the chart.
QChartView* viewOf(QChart* chart, const char* name, QWidget* parent) {
    chart->setAnimationOptions(QChart::NoAnimation);
    // Axis figures with a decimal comma, as every other number on screen.
    chart->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    chart->setLocalizeNumbers(true);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setObjectName(QString::fromLatin1(name));
    view->setMinimumSize(320, 240);
    return view;
}

// "%.6g" keeps at most six significant digits; because numbers are localized, the decimal point
// appears as a comma.
QValueAxis* valueAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%.6g"));
    return axis;
}

// A base-10 logarithmic axis for the Zipf and spectrum charts. A minor tick count of -1 lets the
// axis work out its own minor ticks from the base.
QLogValueAxis* logAxis(const QString& title) {
    auto* axis = new QLogValueAxis;
    axis->setTitleText(title);
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%.6g"));
    axis->setMinorTickCount(-1);
    return axis;
}

// How many lanes labels needing `need` each take where each has `slot`.
int lanesFor(double need, double slot, int count) {
    // A zero or negative slot means there is no plot width to measure against, so each label gets
    // its own lane.
    if (slot <= 0)
        return std::max(count, 1);
    // The result is ceil(need / slot), clamped to 1..count. The 1e-9 keeps an exact fit from
    // rounding up: need 60 with slot 30 gives 2 lanes, not 3. Another example: a widest label of
    // 50 plus 6 of padding over 20-wide slots for 5 labels gives ceil(2.8) = 3 lanes.
    return std::clamp(static_cast<int>(std::ceil(need / slot - 1e-9)), 1, std::max(count, 1));
}

// The labels of a bar category axis drawn whole by the chart instead of the
// axis, which cuts a label wider than its category to "...": along the
// bottom (first category at the left) or along the left side (first
// category at the bottom, as a horizontal bar series puts it). The axis'
// title is drawn beyond the labels; the chart's margin on that side grows to
// hold the lanes.
class CategoryLabels : public QObject {
  public:
    // The object is parented to the chart and dies with it, and the text items are graphics
    // children of the chart. base_ keeps the margins as they stand at construction; these are the
    // floor that place never goes below. The axis' own labels and title are hidden so that only
    // these items show, and every change of the plot area calls place.
    CategoryLabels(QChart* chart, QBarCategoryAxis* axis, Qt::Orientation along)
        : QObject(chart),
          chart_(chart),
          along_(along),
          font_(axis->labelsFont()),
          base_(chart->margins()) {
        for (const QString& text : axis->categories()) {
            auto* item = new QGraphicsSimpleTextItem(text, chart);
            item->setFont(font_);
            item->setBrush(axis->labelsBrush());
            item->setData(kCategoryLabelKey, true);
            labels_.push_back(item);
        }
        title_ = new QGraphicsSimpleTextItem(axis->titleText(), chart);
        QFont titleFont = axis->titleFont();
        title_->setFont(titleFont);
        if (along_ == Qt::Vertical)
            title_->setRotation(-90);
        axis->setLabelsVisible(false);
        axis->setTitleVisible(false);
        connect(chart, &QChart::plotAreaChanged, this, &CategoryLabels::place);
    }

  private:
    // Changing the margins below changes the plot area, which calls place again. The cycle stops
    // once the margins it computes equal the chart's current ones.
    void place() {
        const QRectF plot = chart_->plotArea();
        const int n = static_cast<int>(labels_.size());
        // Nothing is placed until the chart has a non-empty plot area, or when there are no
        // categories.
        if (n == 0 || plot.isEmpty())
            return;
        const QFontMetricsF fm(font_);
        const QFontMetricsF titleMetrics(title_->font());
        constexpr double pad = 3;
        const double line = fm.height();
        const double titleLine = title_->text().isEmpty() ? 0.0 : titleMetrics.height();
        double widest = 0;
        for (auto* item : labels_)
            widest = std::max(widest, fm.horizontalAdvance(item->text()));
        const double titleWidth = titleMetrics.horizontalAdvance(title_->text());
        QMargins margins = chart_->margins();
        // Each label is centred under its slot and staggered into lanes, with label i in lane i %
        // lanes, one text line per lane. For example, 6 categories over 300 px give a slot of 50;
        // a widest label of 70 plus 6 of padding needs 2 lanes, so labels 0, 2 and 4 sit on the
        // first line and 1, 3 and 5 one line lower.
        if (along_ == Qt::Horizontal) {
            const double slot = plot.width() / n;
            const int lanes = lanesFor(widest + 2 * pad, slot, n);
            for (int i = 0; i < n; ++i) {
                const double w = fm.horizontalAdvance(labels_[i]->text());
                labels_[i]->setPos(plot.left() + (i + 0.5) * slot - w / 2,
                                   plot.bottom() + pad + (i % lanes) * line);
            }
            title_->setPos(plot.center().x() - titleWidth / 2, plot.bottom() + pad + lanes * line);
            const double need = pad + lanes * line + titleLine + pad;
            // axisSpace is the room the chart already leaves between the plot and the bottom
            // margin for the hidden axis. The margin grows only by the part of need that this room
            // lacks, and never drops below base_.
            const double axisSpace = chart_->size().height() - margins.bottom() - plot.bottom();
            margins.setBottom(std::max(base_.bottom(), int(std::ceil(need - axisSpace))));
        } else {
            // Along the left side, the lane count comes from the label height against the slot
            // height. Category i is counted up from the bottom of the plot, and lanes stack
            // leftwards; lane lanes-1 is the one next to the plot.
            const double slot = plot.height() / n;
            const int lanes = lanesFor(line + pad, slot, n);
            const double laneWidth = widest + 2 * pad;
            for (int i = 0; i < n; ++i) {
                const double w = fm.horizontalAdvance(labels_[i]->text());
                const double right = plot.left() - pad - (lanes - 1 - i % lanes) * laneWidth;
                labels_[i]->setPos(right - w, plot.bottom() - (i + 0.5) * slot - line / 2);
            }
            // The title is rotated by -90 degrees, so its text runs upwards from its position.
            // Moving the position down by half the title's width centres it on the plot
            // vertically, and it sits one title line to the left of the outermost lane.
            title_->setPos(plot.left() - pad - lanes * laneWidth - titleLine,
                           plot.center().y() + titleWidth / 2);
            const double need = pad + lanes * laneWidth + titleLine + pad;
            const double axisSpace = plot.left() - margins.left();
            margins.setLeft(std::max(base_.left(), int(std::ceil(need - axisSpace))));
        }
        // Setting equal margins is skipped; without this check, each call could start another
        // plotAreaChanged round.
        if (margins != chart_->margins())
            chart_->setMargins(margins);
    }

    QChart* chart_;
    Qt::Orientation along_;
    QFont font_;
    // These are the chart's margins at construction, the least that place will set on the side it
    // manages.
    QMargins base_;
    // These are graphics items parented to the chart, which deletes them; the vector only indexes
    // them in category order.
    std::vector<QGraphicsSimpleTextItem*> labels_;
    QGraphicsSimpleTextItem* title_ = nullptr;
};

// Smaller margins than a chart's default, so that the plot keeps its room in
// a narrow panel.
void tighten(QChart* chart) {
    // These fixed 6-pixel margins also become the base_ of any CategoryLabels built later on the
    // same chart.
    chart->setMargins(QMargins(6, 6, 6, 6));
    chart->setBackgroundRoundness(0);
}

// A bar chart over named categories; the tooltip of bar i is tip(i). With
// horizontal set, the bars lie along the value axis at the bottom and the
// first category is on top.
template <typename Tip>
QChartView* barChart(const char* name, const QString& title, const QStringList& categories,
                     const std::vector<double>& values, const QString& xTitle,
                     const QString& yTitle, Tip tip, QWidget* parent, QChart** chartOut = nullptr,
                     bool horizontal = false) {
    // values is read through at(i) with no check, so it must hold at least as many entries as
    // categories.
    const int n = static_cast<int>(categories.size());
    // A horizontal series puts its first category at the bottom: give it the
    // bars from the last.
    const auto at = [horizontal, n](int i) { return horizontal ? n - 1 - i : i; };
    auto* set = new QBarSet(yTitle);
    QStringList shown;
    for (int i = 0; i < n; ++i) {
        *set << values[static_cast<size_t>(at(i))];
        shown << categories[at(i)];
    }
    // The same QBarSet serves either kind of series; only the axis sides and the order of the
    // categories differ.
    QAbstractBarSeries* series =
        horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries) : new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    tighten(chart);
    chart->setTitle(title);
    chart->addSeries(series);
    chart->legend()->hide();
    auto* x = new QBarCategoryAxis;
    x->append(shown);
    x->setTitleText(xTitle);
    chart->addAxis(x, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = valueAxis(yTitle);
    // The value axis runs from 0 to 5% above the largest bar, and falls back to 0..1 when values
    // are empty or none is above zero. applyNiceNumbers then widens this to round tick values; for
    // example, a top of 37 gives 0..38.85 before rounding.
    const double top = values.empty() ? 1.0 : *std::max_element(values.begin(), values.end());
    y->setRange(0, top > 0 ? top * 1.05 : 1.0);
    y->applyNiceNumbers();
    chart->addAxis(y, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    series->attachAxis(y);
    // This must come after addAxis, since it reads the axis' categories, fonts and title and then
    // hides them. The chart owns it, so the returned pointer is not kept.
    new CategoryLabels(chart, x, horizontal ? Qt::Vertical : Qt::Horizontal);
    // The hovered index is the bar's place in the shown order. at is its own inverse and maps it
    // back to the caller's index: for n = 4 and horizontal, shown bar 0 is category 3.
    QObject::connect(set, &QBarSet::hovered, chart,
                     [tip, at](bool state, int index) { showTip(state, tip(at(index))); });
    // chartOut lets a caller add series to the chart after it is built, as lengthChart does with
    // its average line.
    if (chartOut)
        *chartOut = chart;
    return viewOf(chart, name, parent);
}

const QString kHeatLegend = QStringLiteral(
    "Доля буквы на позиции среди слов длиной не меньше позиции, %; в каждом столбце самый "
    "темный цвет — наибольшая доля на этой позиции");

// The heat map of letters (rows) x positions (columns), laid out by
// heatMapLayout; a cell's darkness is HeatMap::shade.
class HeatMapWidget : public QWidget {
  public:
    // The widget holds its own copy of the map, so the caller's HeatMap may go away after the
    // call.
    HeatMapWidget(HeatMap map, QWidget* parent) : QWidget(parent), map_(std::move(map)) {
        setObjectName(QStringLiteral("HeatMap"));
        setMinimumSize(300, 260);
        setMouseTracking(true);
    }

  protected:
    // The layout is computed again from the current size and font on every paint, so a resize
    // reflows the legend, the label lanes and the grid. The max(…, 1) guards keep an empty map
    // from dividing by zero.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(rect(), Qt::white);
        const HeatMapLayout layout = heatMapLayout(map_, QSizeF(size()), font());
        const QRectF& grid = layout.grid;
        const int rows = static_cast<int>(map_.letters.size());
        const double cw = grid.width() / std::max(map_.positions, 1);
        const double ch = grid.height() / std::max(rows, 1);
        QFont bold = font();
        bold.setBold(true);
        p.setFont(bold);
        p.setPen(Qt::black);
        p.drawText(layout.legendRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                   layout.legend);
        p.setFont(font());
        p.drawText(layout.axisTitleRect, Qt::AlignCenter, QStringLiteral("Позиция в слове"));
        for (int pos = 0; pos < map_.positions; ++pos)
            p.drawText(layout.positionLabels[static_cast<size_t>(pos)], Qt::AlignCenter,
                       QString::number(pos + 1));
        // The painter is turned about the centre of the side title's rectangle, and width and
        // height are swapped in the target rectangle, so the word reads bottom to top, centred in
        // the rectangle.
        const QRectF side = layout.sideTitleRect;
        p.save();
        p.translate(side.center());
        p.rotate(-90);
        p.drawText(QRectF(-side.height() / 2, -side.width() / 2, side.height(), side.width()),
                   Qt::AlignCenter, QStringLiteral("Буква"));
        p.restore();
        for (int l = 0; l < rows; ++l) {
            p.setPen(Qt::black);
            p.drawText(layout.letterLabels[static_cast<size_t>(l)], Qt::AlignCenter,
                       map_.letters.value(l));
            for (int pos = 0; pos < map_.positions; ++pos) {
                const double v = map_.shade(l, pos);
                // A shade of 0 gives white and a shade of 1 gives (0.1, 0.3, 0.8). For example, a
                // shade of 0.5 gives (0.55, 0.65, 0.9), so darker cells get bluer.
                const QColor c = QColor::fromRgbF(1.0 - 0.9 * v, 1.0 - 0.7 * v, 1.0 - 0.2 * v);
                p.fillRect(QRectF(grid.left() + pos * cw, grid.top() + l * ch, cw, ch), c);
            }
        }
        p.setPen(Qt::gray);
        p.drawRect(grid);
    }

    // A tooltip finds its cell by dividing the offset inside the grid by the cell size. min()
    // clamps a point on the right or bottom edge to the last column or row. If map_.words is
    // shorter than the position, the word count reads 0. The event is always consumed: a point
    // outside the grid, or an empty map, hides any shown tip.
    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QRectF grid = heatMapLayout(map_, QSizeF(size()), font()).grid;
            if (grid.contains(help->pos()) && map_.positions > 0 && !map_.letters.isEmpty()) {
                const int pos = std::min(map_.positions - 1, int((help->pos().x() - grid.left()) /
                                                                 (grid.width() / map_.positions)));
                const int rows = static_cast<int>(map_.letters.size());
                const int l = std::min(
                    rows - 1, int((help->pos().y() - grid.top()) / (grid.height() / rows)));
                const std::int64_t words =
                    static_cast<size_t>(pos) < map_.words.size() ? map_.words[pos] : 0;
                QToolTip::showText(help->globalPos(),
                                   map_.letters.value(l) + QStringLiteral(", позиция ") +
                                       QString::number(pos + 1) + QStringLiteral(": ") +
                                       number(map_.value(l, pos), 2) +
                                       QStringLiteral("% слов длиной не меньше ") +
                                       QString::number(pos + 1) + QStringLiteral(" (их ") +
                                       QString::number(words) + QLatin1Char(')'),
                                   this);
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(e);
    }

  public:
    // This runs the same computation as paintEvent, for the current size and font.
    HeatMapLayout layoutNow() const { return heatMapLayout(map_, QSizeF(size()), font()); }

  private:
    HeatMap map_;
};

}  // namespace

// The tooltip reads bars.percent and bars.counts at the letter's index, so both must be at least
// as long as bars.letters.
QWidget* letterChart(const LetterBars& bars, QWidget* parent) {
    return barChart(
        "LetterChart", QStringLiteral("Частоты букв"), bars.letters, bars.percent,
        QStringLiteral("Буква"), QStringLiteral("Доля, %"),
        [bars](int i) {
            return bars.letters.value(i) + QStringLiteral(": ") + number(bars.percent[i], 2) +
                   QStringLiteral("% (") + QString::number(bars.counts[i]) + QLatin1Char(')');
        },
        parent);
}

QWidget* heatMapView(const HeatMap& map, QWidget* parent) {
    return new HeatMapWidget(map, parent);
}

// Any widget that is not a heat map from heatMapView, including null, gets an empty default
// layout.
HeatMapLayout shownHeatMapLayout(const QWidget* heatMap) {
    const auto* view = dynamic_cast<const HeatMapWidget*>(heatMap);
    return view ? view->layoutNow() : HeatMapLayout{};
}

// Category i stands for length i + 1, and the last category is marked "+". The words vector is
// copied into the tooltip lambda, so the tooltip does not depend on lengths after the call.
QWidget* lengthChart(const LengthDistribution& lengths, QWidget* parent) {
    QStringList categories;
    std::vector<double> values;
    for (size_t i = 0; i < lengths.words.size(); ++i) {
        categories << (i + 1 == lengths.words.size() ? QString::number(i + 1) + QLatin1Char('+')
                                                     : QString::number(i + 1));
        values.push_back(static_cast<double>(lengths.words[i]));
    }
    QChart* chart = nullptr;
    const std::vector<std::int64_t> words = lengths.words;
    auto* view = barChart(
        "LengthChart",
        QStringLiteral("Распределение длин слов (средняя длина ") + number(lengths.average, 2) +
            QLatin1Char(')'),
        categories, values, QStringLiteral("Длина слова, букв"), QStringLiteral("Слов"),
        [categories, words](int i) {
            return categories.value(i) + QStringLiteral(" букв: ") + QString::number(words[i]) +
                   QStringLiteral(" слов");
        },
        parent, &chart);
    // The average as a vertical line; bar i stands at x = i.
    if (lengths.average > 0) {
        const double top = values.empty() ? 1.0 : *std::max_element(values.begin(), values.end());
        auto* mark = new QLineSeries;
        mark->setName(QStringLiteral("Средняя длина ") + number(lengths.average, 2));
        mark->append(lengths.average - 1, 0);
        mark->append(lengths.average - 1, top * 1.05);
        QPen pen(Qt::red);
        pen.setWidth(2);
        mark->setPen(pen);
        chart->addSeries(mark);
        // The line is attached to every axis of the chart, both the category axis and the value
        // axis, so it shares the bars' coordinates.
        for (QAbstractAxis* axis : chart->axes())
            mark->attachAxis(axis);
        chart->legend()->show();
        chart->legend()->setAlignment(Qt::AlignTop);
        const double average = lengths.average;
        QObject::connect(mark, &QLineSeries::hovered, chart, [average](const QPointF&, bool s) {
            showTip(s, QStringLiteral("Средняя длина слова: ") + number(average, 2));
        });
    }
    return view;
}

// Points are taken in rank order only while the frequency stays above zero. The first zero ends
// the curve, since a log axis cannot show it.
QWidget* zipfChart(const RankFrequency& curve, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Ранг – частота (закон Ципфа): ") + fitLabel(curve.fit));
    auto* data = new QLineSeries;
    data->setName(QStringLiteral("Частота слова"));
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(curve.frequency.size()));
    for (size_t i = 0; i < curve.frequency.size() && curve.frequency[i] > 0; ++i)
        points.append(QPointF(double(i + 1), double(curve.frequency[i])));
    data->replace(points);
    chart->addSeries(data);
    auto* x = logAxis(QStringLiteral("Ранг"));
    auto* y = logAxis(QStringLiteral("Частота"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    data->attachAxis(x);
    data->attachAxis(y);
    // n is the last plotted rank; with no points it is 1.
    const double n = points.isEmpty() ? 1.0 : points.back().x();
    // The fitted line is f = c · r^(−s), with c = 10^intercept. It is straight on log-log axes, so
    // two points are enough. For example, an intercept of 3, s = 1 and n = 100 give (1, 1000) and
    // (100, 10). A fit from fewer than two points is not drawn.
    if (curve.fit.points >= 2) {
        auto* fit = new QLineSeries;
        fit->setName(QStringLiteral("Приближение: ") + fitLabel(curve.fit));
        const double c = std::pow(10.0, curve.fit.intercept);
        fit->append(1, c);
        fit->append(n, c * std::pow(n, -curve.fit.exponent));
        QPen pen(Qt::red);
        pen.setStyle(Qt::DashLine);
        pen.setWidth(2);
        fit->setPen(pen);
        chart->addSeries(fit);
        fit->attachAxis(x);
        fit->attachAxis(y);
    }
    if (!points.isEmpty()) {
        // The first point has the highest frequency and the last the lowest. The ranges pad both
        // ends by a factor of 1.5 on y and 1.2 on x, and keep the y minimum at 0.5 or above, since
        // a log axis needs positive bounds.
        double low = points.back().y(), high = points.front().y();
        y->setRange(std::max(0.5, low / 1.5), high * 1.5);
        x->setRange(0.8, std::max(2.0, n * 1.2));
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    const std::vector<std::int64_t> freq = curve.frequency;
    QObject::connect(data, &QLineSeries::hovered, chart, [freq](const QPointF& p, bool s) {
        // A hover can land between points, so x is rounded to the nearest rank, at least 1. Ranks
        // beyond the stored frequencies show no tip.
        const auto rank = static_cast<size_t>(std::max(1.0, std::round(p.x())));
        if (rank <= freq.size())
            showTip(s, QStringLiteral("Ранг ") + QString::number(rank) +
                           QStringLiteral(": частота ") + QString::number(freq[rank - 1]));
    });
    return viewOf(chart, "ZipfChart", parent);
}

QWidget* spectrumChart(const Spectrum& spectrum, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Частотный спектр: сколько слов встречается f раз"));
    auto* series = new QScatterSeries;
    series->setName(QStringLiteral("Слов"));
    series->setMarkerSize(7);
    double maxF = 1, maxW = 1;
    // Entries with a frequency or word count of zero or below are skipped, since a log axis cannot
    // place them. maxF and maxW start at 1, so an empty spectrum still gets a 0.8..1.5 range.
    for (const SpectrumPoint& s : spectrum) {
        if (s.frequency <= 0 || s.words <= 0)
            continue;
        series->append(double(s.frequency), double(s.words));
        maxF = std::max(maxF, double(s.frequency));
        maxW = std::max(maxW, double(s.words));
    }
    chart->addSeries(series);
    chart->legend()->hide();
    auto* x = logAxis(QStringLiteral("Частота f (сколько раз встречается слово)"));
    auto* y = logAxis(QStringLiteral("Число слов"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    x->setRange(0.8, maxF * 1.5);
    y->setRange(0.8, maxW * 1.5);
    // The hovered point arrives as doubles, so both figures are rounded back to whole numbers for
    // the tip.
    QObject::connect(series, &QScatterSeries::hovered, chart, [](const QPointF& p, bool s) {
        showTip(s, QString::number(std::llround(p.x())) + QStringLiteral(" раз: ") +
                       QString::number(std::llround(p.y())) + QStringLiteral(" слов"));
    });
    return viewOf(chart, "SpectrumChart", parent);
}

// horizontal is true here, so the first name is shown on top. The tooltip indexes codes, words and
// percent by the caller's order.
QWidget* partOfSpeechChart(const PartOfSpeechShares& shares, QWidget* parent) {
    return barChart(
        "PartOfSpeechChart", QStringLiteral("Части речи словника"), shares.names, shares.percent,
        QStringLiteral("Часть речи"), QStringLiteral("Доля слов, %"),
        [shares](int i) {
            const auto k = static_cast<size_t>(i);
            return shares.names.value(i) + QStringLiteral(" (код ") +
                   QString::number(shares.codes[k]) + QStringLiteral("): ") +
                   QString::number(shares.words[k]) + QStringLiteral(" слов, ") +
                   number(shares.percent[k], 2) + QLatin1Char('%');
        },
        parent, nullptr, true);
}

// The layout puts the bold, word-wrapped legend on top, then one line for the axis title, then the
// grid. Label lanes are found by repeated passes: start with one lane each, size the grid, ask
// lanesFor how many lanes the row heights and column widths need, raise the counts and try again.
// The counts only grow and lanesFor caps them at the rows and columns, so the loop ends.
HeatMapLayout heatMapLayout(const HeatMap& map, const QSizeF& size, const QFont& font) {
    HeatMapLayout out;
    out.legend = kHeatLegend;
    out.letters = map.letters;
    constexpr double pad = 4;
    const QFontMetricsF fm(font);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF fb(bold);
    const double w = std::max(1.0, size.width());
    const double h = std::max(1.0, size.height());
    const double line = fm.height();
    const QRectF legend = fb.boundingRect(QRectF(0, 0, std::max(1.0, w - 2 * pad), 1e6),
                                          Qt::AlignHCenter | Qt::TextWordWrap, out.legend);
    out.legendRect = QRectF(pad, pad, std::max(1.0, w - 2 * pad), legend.height());
    const double gridTop = out.legendRect.bottom() + pad + line + pad;
    const int rows = std::max(1, static_cast<int>(map.letters.size()));
    const int cols = std::max(1, map.positions);
    double letterWidth = 0;
    for (const QString& letter : map.letters)
        letterWidth = std::max(letterWidth, fm.horizontalAdvance(letter));
    letterWidth += 2 * pad;
    double positionWidth = 0;
    for (int p = 1; p <= map.positions; ++p)
        positionWidth = std::max(positionWidth, fm.horizontalAdvance(QString::number(p)));
    positionWidth += 2 * pad;
    int letterLanes = 1, positionLanes = 1;
    for (;;) {
        // The left side holds the side title (one line wide with padding on both sides) and the
        // letter lanes. The bottom holds the position lanes and padding.
        const double left = pad + line + pad + letterLanes * letterWidth;
        const double bottom = pad + positionLanes * line + pad;
        // The last position's label is centred on its column: room for its half.
        out.grid = QRectF(left, gridTop, std::max(1.0, w - left - pad - positionWidth / 2),
                          std::max(1.0, h - gridTop - bottom));
        const int needLetters = lanesFor(line, out.grid.height() / rows, rows);
        const int needPositions = lanesFor(positionWidth, out.grid.width() / cols, cols);
        if (needLetters <= letterLanes && needPositions <= positionLanes)
            break;
        letterLanes = std::max(letterLanes, needLetters);
        positionLanes = std::max(positionLanes, needPositions);
    }
    const QRectF& grid = out.grid;
    out.axisTitleRect = QRectF(grid.left(), out.legendRect.bottom() + pad, grid.width(), line);
    out.sideTitleRect = QRectF(pad, grid.top(), line, grid.height());
    const double rowHeight = grid.height() / rows;
    // Letter l goes into lane l % letterLanes, and lane 0 is farthest from the grid. Each label is
    // centred vertically on its row.
    for (int l = 0; l < static_cast<int>(map.letters.size()); ++l)
        out.letterLabels.emplace_back(grid.left() - (letterLanes - l % letterLanes) * letterWidth,
                                      grid.top() + (l + 0.5) * rowHeight - line / 2, letterWidth,
                                      line);
    const double columnWidth = grid.width() / cols;
    // Position p is centred on its column and dropped by (p % positionLanes) lines below the grid.
    for (int p = 0; p < map.positions; ++p)
        out.positionLabels.emplace_back(grid.left() + (p + 0.5) * columnWidth - positionWidth / 2,
                                        grid.bottom() + pad + (p % positionLanes) * line,
                                        positionWidth, line);
    return out;
}

namespace {

// Draws each strip as a grey bar whose length is the strip's length against the longest strip.
// Each position in the strip is a blue tick on the same scale, the strip's text is elided on the
// left, and the count of positions is shown at the bar's end.
class DispersionView : public QWidget {
  public:
    DispersionView(std::vector<DispersionStrip> strips, QString word, QWidget* parent)
        : QWidget(parent), strips_(std::move(strips)), word_(std::move(word)) {
        setObjectName(QStringLiteral("DispersionChart"));
        setMinimumSize(400, 120);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
        setAutoFillBackground(true);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setPen(Qt::black);
        // These fixed margins give 200 px to the elided text on the left, 80 px on the right to
        // the count, and 40 px on top to the title.
        const int left = 200;
        const int right = 80;
        const int top = 40;
        painter.drawText(QRect(0, 0, width(), top), Qt::AlignCenter,
                         QStringLiteral("Распределение слова «%1»").arg(word_));
        // longest starts at 1, so empty strips or zero lengths never divide by zero.
        std::int64_t longest = 1;
        for (const DispersionStrip& s : strips_) {
            longest = std::max(longest, s.length);
        }
        const int n = std::max<int>(1, static_cast<int>(strips_.size()));
        // Each strip gets an equal band of at least 20 px, and its bar takes two thirds of the
        // band, at least 8 px.
        const int band = std::max(20, (height() - top - 10) / n);
        const int full = std::max(10, width() - left - right);
        for (int i = 0; i < static_cast<int>(strips_.size()); ++i) {
            const DispersionStrip& s = strips_[static_cast<std::size_t>(i)];
            const int y = top + i * band;
            const int h = std::max(8, band * 2 / 3);
            painter.setPen(Qt::black);
            painter.drawText(QRect(4, y, left - 10, h), Qt::AlignRight | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(s.text, Qt::ElideMiddle, left - 10));
            const int length =
                static_cast<int>(static_cast<double>(full) * static_cast<double>(s.length) /
                                 static_cast<double>(longest));
            painter.fillRect(QRect(left, y, std::max(1, length), h), QColor(235, 235, 235));
            painter.drawRect(QRect(left, y, std::max(1, length), h));
            painter.setPen(QColor(0, 0, 160));
            // Positions are scaled by the same longest as the lengths, so a position equal to
            // s.length lands at the end of its bar.
            for (const std::int64_t pos : s.positions) {
                const int x =
                    left + static_cast<int>(static_cast<double>(full) * static_cast<double>(pos) /
                                            static_cast<double>(longest));
                painter.drawLine(x, y, x, y + h);
            }
            painter.setPen(Qt::black);
            painter.drawText(QRect(left + length + 6, y, right - 6, h),
                             Qt::AlignLeft | Qt::AlignVCenter, QString::number(s.positions.size()));
        }
    }

  private:
    std::vector<DispersionStrip> strips_;
    QString word_;
};

}  // namespace

QWidget* dispersionChart(const std::vector<DispersionStrip>& strips, const QString& word,
                         QWidget* parent) {
    return new DispersionView(strips, word, parent);
}

// The format comes from the file's suffix, in any letter case. Every failure throws Error with a
// message naming the path.
void savePlot(QWidget* plot, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString failed = QStringLiteral("Не удалось записать файл ") + path;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(plot->size());
        svg.setViewBox(QRect(QPoint(0, 0), plot->size()));
        QPainter painter;
        // Only a painter started on the SVG generator renders the widget into the file.
        if (!painter.begin(&svg))
            throw Error(failed);
        plot->render(&painter);
        painter.end();
        // A successful begin does not show that the file was written, so the size is checked after
        // end().
        if (QFileInfo(path).size() <= 0)
            throw Error(failed);
    } else if (suffix == QLatin1String("png")) {
        // The PNG is the widget's grab at its current size.
        if (!plot->grab().save(path, "PNG"))
            throw Error(failed);
    } else {
        throw Error(QStringLiteral("Формат файла определяется расширением: .png или .svg, а не ") +
                    path);
    }
}

// WA_DontShowOnScreen lets show() give the widget a real size and layout without opening a window.
// The events are processed four times so that the CategoryLabels cycle of plotAreaChanged,
// setMargins and place can settle before anything grabs or renders the widget.
void layOutOffscreen(QWidget* plot, QSize size) {
    plot->setAttribute(Qt::WA_DontShowOnScreen);
    plot->resize(size);
    plot->show();
    // A chart lays out again once its labels have claimed their room.
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

}  // namespace quillon::plots
