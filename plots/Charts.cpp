#include "plots/Charts.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QCursor>
#include <QFileInfo>
#include <QHelpEvent>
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
    static const QLocale russian(QLocale::Russian, QLocale::Russia);
    return russian.toString(v, 'f', decimals);
}

void showTip(bool state, const QString& text) {
    if (state)
        QToolTip::showText(QCursor::pos(), text);
    else
        QToolTip::hideText();
}

QChartView* viewOf(QChart* chart, const char* name, QWidget* parent) {
    chart->setAnimationOptions(QChart::NoAnimation);
    auto* view = new QChartView(chart, parent);
    view->setRenderHint(QPainter::Antialiasing);
    view->setObjectName(QString::fromLatin1(name));
    view->setMinimumSize(320, 240);
    return view;
}

QValueAxis* valueAxis(const QString& title) {
    auto* axis = new QValueAxis;
    axis->setTitleText(title);
    axis->setLabelFormat(QStringLiteral("%g"));
    return axis;
}

QLogValueAxis* logAxis(const QString& title) {
    auto* axis = new QLogValueAxis;
    axis->setTitleText(title);
    axis->setBase(10);
    axis->setLabelFormat(QStringLiteral("%g"));
    axis->setMinorTickCount(-1);
    return axis;
}

// A bar chart over named categories; the tooltip of bar i is tip(i).
template <typename Tip>
QChartView* barChart(const char* name, const QString& title, const QStringList& categories,
                     const std::vector<double>& values, const QString& xTitle,
                     const QString& yTitle, Tip tip, QWidget* parent, QChart** chartOut = nullptr) {
    auto* set = new QBarSet(yTitle);
    for (double v : values)
        *set << v;
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->setTitle(title);
    chart->addSeries(series);
    chart->legend()->hide();
    auto* x = new QBarCategoryAxis;
    x->append(categories);
    x->setTitleText(xTitle);
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto* y = valueAxis(yTitle);
    const double top = values.empty() ? 1.0 : *std::max_element(values.begin(), values.end());
    y->setRange(0, top > 0 ? top * 1.05 : 1.0);
    y->applyNiceNumbers();
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    QObject::connect(set, &QBarSet::hovered, chart,
                     [tip](bool state, int index) { showTip(state, tip(index)); });
    if (chartOut)
        *chartOut = chart;
    return viewOf(chart, name, parent);
}

// The heat map of letters (rows) x positions (columns): a cell's darkness is
// its share relative to the largest share of the map.
class HeatMapWidget : public QWidget {
  public:
    HeatMapWidget(HeatMap map, QWidget* parent) : QWidget(parent), map_(std::move(map)) {
        setObjectName(QStringLiteral("HeatMap"));
        setMinimumSize(420, 420);
        setMouseTracking(true);
        for (double v : map_.share)
            max_ = std::max(max_, v);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(rect(), Qt::white);
        const QRectF grid = gridRect();
        const double cw = grid.width() / map_.positions;
        const int rows = static_cast<int>(map_.letters.size());
        const double ch = grid.height() / std::max(rows, 1);
        QFont title = font();
        title.setBold(true);
        p.setFont(title);
        p.setPen(Qt::black);
        p.drawText(QRectF(0, 0, width(), kTop * 0.5), Qt::AlignCenter,
                   QStringLiteral("Доля буквы на позиции в слове, % (белый: 0, самый темный: ") +
                       number(max_, 2) + QStringLiteral(")"));
        p.setFont(font());
        p.drawText(QRectF(grid.left(), kTop * 0.5, grid.width(), kTop * 0.5), Qt::AlignCenter,
                   QStringLiteral("Позиция в слове"));
        for (int pos = 0; pos < map_.positions; ++pos)
            p.drawText(QRectF(grid.left() + pos * cw, grid.bottom() + 2, cw, kBottom - 2),
                       Qt::AlignHCenter | Qt::AlignTop, QString::number(pos + 1));
        p.save();
        p.translate(12, grid.center().y());
        p.rotate(-90);
        p.drawText(QRectF(-grid.height() / 2, -10, grid.height(), 20), Qt::AlignCenter,
                   QStringLiteral("Буква"));
        p.restore();
        for (int l = 0; l < rows; ++l) {
            p.setPen(Qt::black);
            p.drawText(QRectF(24, grid.top() + l * ch, kLeft - 28, ch),
                       Qt::AlignRight | Qt::AlignVCenter, map_.letters.value(l));
            for (int pos = 0; pos < map_.positions; ++pos) {
                const double v = max_ > 0 ? map_.value(l, pos) / max_ : 0;
                const QColor c = QColor::fromRgbF(1.0 - 0.9 * v, 1.0 - 0.7 * v, 1.0 - 0.2 * v);
                p.fillRect(QRectF(grid.left() + pos * cw, grid.top() + l * ch, cw, ch), c);
            }
        }
        p.setPen(Qt::gray);
        p.drawRect(grid);
    }

    bool event(QEvent* e) override {
        if (e->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(e);
            const QRectF grid = gridRect();
            if (grid.contains(help->pos())) {
                const int pos = std::min(map_.positions - 1, int((help->pos().x() - grid.left()) /
                                                                 (grid.width() / map_.positions)));
                const int rows = std::max(static_cast<int>(map_.letters.size()), 1);
                const int l = std::min(
                    rows - 1, int((help->pos().y() - grid.top()) / (grid.height() / rows)));
                QToolTip::showText(help->globalPos(),
                                   map_.letters.value(l) + QStringLiteral(", позиция ") +
                                       QString::number(pos + 1) + QStringLiteral(": ") +
                                       number(map_.value(l, pos), 2) + QStringLiteral("%"),
                                   this);
            } else {
                QToolTip::hideText();
            }
            return true;
        }
        return QWidget::event(e);
    }

  private:
    static constexpr double kLeft = 52, kTop = 44, kBottom = 22, kRight = 12;
    QRectF gridRect() const {
        return QRectF(kLeft, kTop, std::max(1.0, width() - kLeft - kRight),
                      std::max(1.0, height() - kTop - kBottom));
    }

    HeatMap map_;
    double max_ = 0;
};

}  // namespace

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

QWidget* zipfChart(const RankFrequency& curve, QWidget* parent) {
    auto* chart = new QChart;
    chart->setTitle(QStringLiteral("Ранг – частота (закон Ципфа): ") + fitText(curve.fit));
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
    const double n = points.isEmpty() ? 1.0 : points.back().x();
    if (curve.fit.points >= 2) {
        auto* fit = new QLineSeries;
        fit->setName(QStringLiteral("Приближение: ") + fitText(curve.fit));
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
        double low = points.back().y(), high = points.front().y();
        y->setRange(std::max(0.5, low / 1.5), high * 1.5);
        x->setRange(0.8, std::max(2.0, n * 1.2));
    }
    chart->legend()->setAlignment(Qt::AlignTop);
    const std::vector<std::int64_t> freq = curve.frequency;
    QObject::connect(data, &QLineSeries::hovered, chart, [freq](const QPointF& p, bool s) {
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
    QObject::connect(series, &QScatterSeries::hovered, chart, [](const QPointF& p, bool s) {
        showTip(s, QString::number(std::llround(p.x())) + QStringLiteral(" раз: ") +
                       QString::number(std::llround(p.y())) + QStringLiteral(" слов"));
    });
    return viewOf(chart, "SpectrumChart", parent);
}

QWidget* partOfSpeechChart(const PartOfSpeechShares& shares, QWidget* parent) {
    return barChart(
        "PartOfSpeechChart", QStringLiteral("Части речи словника"), shares.names, shares.percent,
        QStringLiteral("Часть речи"), QStringLiteral("Доля слов, %"),
        [shares](int i) {
            return shares.names.value(i) + QStringLiteral(": ") + number(shares.percent[i], 2) +
                   QStringLiteral("% (") + QString::number(shares.words[i]) +
                   QStringLiteral(" слов)");
        },
        parent);
}

namespace {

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
        const int left = 200;
        const int right = 80;
        const int top = 40;
        painter.drawText(QRect(0, 0, width(), top), Qt::AlignCenter,
                         QStringLiteral("Распределение слова «%1»").arg(word_));
        std::int64_t longest = 1;
        for (const DispersionStrip& s : strips_) {
            longest = std::max(longest, s.length);
        }
        const int n = std::max<int>(1, static_cast<int>(strips_.size()));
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

void savePlot(QWidget* plot, const QString& path) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    const QString failed = QStringLiteral("Не удалось записать файл ") + path;
    if (suffix == QLatin1String("svg")) {
        QSvgGenerator svg;
        svg.setFileName(path);
        svg.setSize(plot->size());
        svg.setViewBox(QRect(QPoint(0, 0), plot->size()));
        QPainter painter;
        if (!painter.begin(&svg))
            throw Error(failed);
        plot->render(&painter);
        painter.end();
        if (QFileInfo(path).size() <= 0)
            throw Error(failed);
    } else if (suffix == QLatin1String("png")) {
        if (!plot->grab().save(path, "PNG"))
            throw Error(failed);
    } else {
        throw Error(QStringLiteral("Формат файла определяется расширением: .png или .svg, а не ") +
                    path);
    }
}

void layOutOffscreen(QWidget* plot, QSize size) {
    plot->setAttribute(Qt::WA_DontShowOnScreen);
    plot->resize(size);
    plot->show();
    QCoreApplication::processEvents();
}

}  // namespace quillon::plots
