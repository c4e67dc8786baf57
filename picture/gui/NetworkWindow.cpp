/*
 * Shows one text's word network in a zoomable scene and keeps it in step with the controls. open
 * waits for the measures through whenMeasuresStored, then builds the window and ties it to the
 * form's runner; the constructor draws the first picture. Every control change goes through
 * redraw, which may first recount the measures; drawNow then reloads the pairs through
 * picture::draw, and drawScene rebuilds every item. A click on a word's circle emits wordClicked,
 * which showExamples answers, and the save buttons render the current scene to PNG or SVG.
 */
#include "picture/gui/NetworkWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGraphicsEllipseItem>
#include <QGraphicsLineItem>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QSvgGenerator>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/Error.h"
#include "core/NumberFormat.h"
#include "measures/Collocations.h"
#include "shell/Controls.h"
#include "shell/ErrorDisplay.h"
#include "shell/FileDialogs.h"
#include "shell/TForm2.h"
#include "shell/Workbench.h"

namespace quillon {

namespace {

// Zooms with the wheel, pans by dragging.
class ZoomingView : public QGraphicsView {
  public:
    explicit ZoomingView(QGraphicsScene* scene, QWidget* parent) : QGraphicsView(scene, parent) {
        setDragMode(QGraphicsView::ScrollHandDrag);
        setRenderHint(QPainter::Antialiasing);
        // Zoom keeps the point under the cursor in place.
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    }

  protected:
    void wheelEvent(QWheelEvent* event) override {
        // One usual wheel notch of 120 gives 1.0015^120, about 1.197, and the opposite notch gives
        // its inverse, so zooming in and then out returns to the same scale.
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
    // Emits through the window, whose constructor connects wordClicked to showExamples.
    void mousePressEvent(QGraphicsSceneMouseEvent*) override { emit window_->wordClicked(word_); }

  private:
    QString word_;
    NetworkWindow* window_;
};

QSpinBox* spinBox(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(low, high);
    box->setValue(std::clamp(value, low, high));
    // Redrawn when the number is complete, not at every digit typed.
    box->setKeyboardTracking(false);
    return box;
}

}  // namespace

// The completion lambda copies then, because it runs after this call has returned.
void whenMeasuresStored(TForm2& form, int textId, QWidget* context,
                        const std::function<void()>& then) {
    runGuarded(context, [&] {
        if (collocations::stored(form.workbench().requireStore(), textId)) {
            then();
            return;
        }
        // The count runs on the runner; then is called from the completion callback only on
        // success and while context still exists.
        form.runInBackground(
            [textId](BackgroundRunner::Context& run) {
                collocations::ensure(run.store, textId, &run.sink);
            },
            [then, context = QPointer<QWidget>(context)](bool ok) {
                if (ok && context) {
                    runGuarded(context, then);
                }
            });
    });
}

void NetworkWindow::open(TForm2& form, int textId, const picture::Choice& choice, QWidget* parent) {
    // textId, choice and parent are copied into the lambda, which may run after open has returned.
    whenMeasuresStored(form, textId, parent, [&form, textId, choice, parent] {
        auto* window = new NetworkWindow(form.workbench(), textId, choice, parent);
        // form_ is set after construction, so the constructor's updateActionState sees no form;
        // the call below applies the runner's state.
        window->form_ = &form;
        connect(&form.runner(), &BackgroundRunner::runningChanged, window,
                &NetworkWindow::updateActionState);
        window->updateActionState();
        window->setObjectName(QStringLiteral("NetworkWindow"));
        window->setWindowFlag(Qt::Window);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->show();
    });
}

NetworkWindow::NetworkWindow(Workbench& workbench, int textId, const picture::Choice& choice,
                             QWidget* parent)
    : QWidget(parent), workbench_(workbench), textId_(textId), focus_(choice.focus) {
    setWindowTitle(focus_.isEmpty() ? QStringLiteral("Сеть слов")
                                    : QStringLiteral("Сеть слов: %1").arg(focus_));
    scene_ = new QGraphicsScene(this);

    MeasureBox = named(new QComboBox(this), "MeasureBox");
    for (const picture::MeasureCaption& m : picture::measureCaptions()) {
        MeasureBox->addItem(m.caption, m.name);
    }
    MeasureBox->setCurrentIndex(std::max(0, MeasureBox->findData(choice.measure)));
    CountBox = spinBox(this, "CountBox", 1, 100000, choice.count);
    FloorBox = spinBox(this, "FloorBox", 1, 1000000, choice.minFxy);
    // With no focus word the box is hidden and unchecked, so choice() never sets a focus.
    FocusBox = named(new QCheckBox(QStringLiteral("Только пары слова «%1»").arg(focus_), this),
                     "FocusBox");
    FocusBox->setChecked(!focus_.isEmpty());
    FocusBox->setVisible(!focus_.isEmpty());
    ButtonPng = named(new QPushButton(QStringLiteral("Сохранить PNG"), this), "ButtonPng");
    ButtonSvg = named(new QPushButton(QStringLiteral("Сохранить SVG"), this), "ButtonSvg");
    auto* view = named(new ZoomingView(scene_, this), "View");
    LabelExamples =
        named(new QLabel(QStringLiteral("Щелкните по слову, чтобы увидеть примеры"), this),
              "LabelExamples");
    LabelExamples->setWordWrap(true);
    Examples = textArea(this, "Examples", true);

    auto* controls = new QHBoxLayout;
    controls->addWidget(new QLabel(QStringLiteral("Мера:"), this));
    controls->addWidget(MeasureBox);
    controls->addWidget(new QLabel(QStringLiteral("Пар:"), this));
    controls->addWidget(CountBox);
    controls->addWidget(new QLabel(QStringLiteral("f(xy) не меньше:"), this));
    controls->addWidget(FloorBox);
    controls->addWidget(FocusBox);
    controls->addStretch(1);
    controls->addWidget(ButtonPng);
    controls->addWidget(ButtonSvg);
    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->addWidget(LabelExamples);
    paneLayout->addWidget(Examples, 1);
    auto* splitter = new QSplitter(this);
    splitter->addWidget(view);
    splitter->addWidget(pane);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({760, 320});  // the examples readable from the start
    Examples->setMinimumWidth(220);
    view_ = view;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(controls);
    layout->addWidget(splitter, 1);
    resize(1100, 750);

    // An Error thrown here leaves the constructor, so no window is made for a text without pairs.
    picture_ = picture::draw(workbench_.requireStore(), textId_, this->choice());
    drawScene();
    updateActionState();

    // Connected after the first draw, so setting the presets above triggers no redraw.
    connect(MeasureBox, &QComboBox::currentIndexChanged, this, &NetworkWindow::redraw);
    connect(CountBox, &QSpinBox::valueChanged, this, &NetworkWindow::redraw);
    connect(FloorBox, &QSpinBox::valueChanged, this, &NetworkWindow::redraw);
    connect(FocusBox, &QCheckBox::toggled, this, &NetworkWindow::redraw);
    connect(ButtonPng, &QPushButton::clicked, this, &NetworkWindow::ButtonPngClick);
    connect(ButtonSvg, &QPushButton::clicked, this, &NetworkWindow::ButtonSvgClick);
    connect(this, &NetworkWindow::wordClicked, this, &NetworkWindow::showExamples);
}

void NetworkWindow::fitPicture() {
    // Skipped before view_ is set and while the scene has no extent.
    if (view_ && !scene_->sceneRect().isEmpty()) {
        view_->fitInView(scene_->sceneRect(), Qt::KeepAspectRatio);
    }
}

void NetworkWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    fitPicture();  // the view has its size only now
}

picture::Choice NetworkWindow::choice() const {
    picture::Choice c;
    c.measure = MeasureBox->currentData().toString();
    c.count = CountBox->value();
    c.minFxy = FloorBox->value();
    // The focus word is applied only while the box is checked.
    c.focus = FocusBox->isChecked() ? focus_ : QString();
    return c;
}

// With a form, the measures are checked first and counted again if a new analysis dropped them; a
// window built directly has no runner and just draws.
void NetworkWindow::redraw() {
    if (form_) {
        whenMeasuresStored(*form_, textId_, this, [this] { drawNow(); });
    } else {
        runGuarded(this, [this] { drawNow(); });
    }
}

void NetworkWindow::drawNow() {
    picture_ = picture::draw(workbench_.requireStore(), textId_, choice());
    drawScene();
    updateActionState();
}

void NetworkWindow::updateActionState() {
    // Without a form the controls are always enabled.
    const bool idle = !form_ || !form_->runner().running();
    for (QWidget* control : {static_cast<QWidget*>(MeasureBox), static_cast<QWidget*>(CountBox),
                             static_cast<QWidget*>(FloorBox), static_cast<QWidget*>(FocusBox)}) {
        control->setEnabled(idle);
    }
}

void NetworkWindow::drawScene() {
    // clear deletes every item, WordItems included, so nothing from the previous picture remains.
    scene_->clear();
    const picture::Picture& p = picture_;
    if (p.words.isEmpty()) {
        scene_->addSimpleText(
            QStringLiteral("Нет пар слов с f(xy) не меньше %1").arg(FloorBox->value()));
        return;
    }
    // E.g. a node at layout (1.5, -2) is drawn at (90, -120).
    const double spread = 60.0;  // scene units per layout unit
    // The largest frequency, at least 1, is used as the divisor for node radii.
    const int topFrequency =
        p.frequency.empty()
            ? 1
            : std::max(1, *std::max_element(p.frequency.begin(), p.frequency.end()));
    double low = 0, high = 1;
    if (!p.strength.empty()) {
        low = *std::min_element(p.strength.begin(), p.strength.end());
        high = *std::max_element(p.strength.begin(), p.strength.end());
    }
    for (std::size_t i = 0; i < p.edges.size(); ++i) {
        const QPointF a = p.position[static_cast<std::size_t>(p.edges[i].first)] * spread;
        const QPointF b = p.position[static_cast<std::size_t>(p.edges[i].second)] * spread;
        // Linear share of the strength range: with strengths 2..10 an edge of 6 gets 0.5 and a
        // 2.5-wide pen; when all are equal each edge gets 1 and a width of 4.5.
        const double share = high > low ? (p.strength[i] - low) / (high - low) : 1.0;
        auto* line =
            scene_->addLine(QLineF(a, b), QPen(QColor(120, 120, 120, 160), 0.5 + 4 * share));
        line->setToolTip(QStringLiteral("%1 — %2: %3")
                             .arg(p.words[p.edges[i].first], p.words[p.edges[i].second])
                             .arg(screenDecimal(p.strength[i], 3)));
    }
    std::vector<qsizetype> byFrequency(static_cast<std::size_t>(p.words.size()));
    std::iota(byFrequency.begin(), byFrequency.end(), 0);
    // Descending by frequency; stable, so ties keep the node order, the first-seen order from
    // layOut.
    std::stable_sort(byFrequency.begin(), byFrequency.end(), [&p](qsizetype a, qsizetype b) {
        return p.frequency[static_cast<std::size_t>(a)] > p.frequency[static_cast<std::size_t>(b)];
    });
    // Keeps the first kLabelledWords; a smaller graph keeps all of its words.
    byFrequency.resize(std::min<std::size_t>(byFrequency.size(), kLabelledWords));
    const QSet<qsizetype> labelled(byFrequency.begin(), byFrequency.end());
    for (qsizetype i = 0; i < p.words.size(); ++i) {
        // Radius runs from 4 to 20 by the square root of the share of the top frequency: the top
        // word gets 20, a word with a quarter of its frequency gets 12.
        const double radius =
            4 + 16 * std::sqrt(static_cast<double>(p.frequency[i]) / topFrequency);
        const QPointF c = p.position[i] * spread;
        auto* node = new WordItem(QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius),
                                  p.words[i], this);
        // Hues step by 47 degrees modulo 360; since 47 and 360 share no factor, communities 0 to
        // 359 all get different hues.
        node->setBrush(QColor::fromHsv((p.community[i] * 47) % 360, 150, 235));
        node->setPen(QPen(Qt::darkGray, 0.5));
        node->setToolTip(QStringLiteral("%1: частота %2").arg(p.words[i]).arg(p.frequency[i]));
        scene_->addItem(node);
        // Only the most frequent words are named on the picture, so that
        // the names do not cover each other; the rest are named on hover.
        if (labelled.contains(i)) {
            auto* label = scene_->addSimpleText(p.words[i]);
            label->setPos(c.x() + radius, c.y() - radius);
            // The name takes no mouse buttons, so a press on it is not caught by the label.
            label->setAcceptedMouseButtons(Qt::NoButton);
        }
    }
    // A 20-unit margin around all items, then the view fits it.
    scene_->setSceneRect(scene_->itemsBoundingRect().adjusted(-20, -20, 20, 20));
    fitPicture();
}

void NetworkWindow::showExamples(const QString& word) {
    runGuarded(this, [this, &word] {
        const QStringList sentences =
            collocations::examplesOf(workbench_.requireStore(), textId_, word);
        LabelExamples->setText(QStringLiteral("Примеры: %1 (%2)").arg(word).arg(sentences.size()));
        QStringList shown;
        for (const QString& s : sentences) {
            // Each sentence is trimmed, and sentences are separated by an empty line.
            shown << s.trimmed();
        }
        Examples->setPlainText(shown.join(QStringLiteral("\n\n")));
        // Scrolls back to the first sentence after earlier examples.
        Examples->moveCursor(QTextCursor::Start);
    });
}

// Returns empty when the dialog is cancelled, and callers skip saving then; a name without an
// extension gets suffix.
QString NetworkWindow::askPath(const QString& preset, const QString& suffix) {
    QString path = workbench_.fileDialogs().saveFile(this, preset);
    if (!path.isEmpty() && QFileInfo(path).suffix().isEmpty()) {
        path += suffix;
    }
    return path;
}

void NetworkWindow::ButtonPngClick() {
    runGuarded(this, [this] {
        const QString path = askPath(QStringLiteral("сеть.png"), QStringLiteral(".png"));
        if (!path.isEmpty()) {
            savePng(path);
        }
    });
}

void NetworkWindow::ButtonSvgClick() {
    runGuarded(this, [this] {
        const QString path = askPath(QStringLiteral("сеть.svg"), QStringLiteral(".svg"));
        if (!path.isEmpty()) {
            saveSvg(path);
        }
    });
}

void NetworkWindow::savePng(const QString& path) const {
    // A 10-unit margin; the image is twice the scene size, e.g. an area of 400x300 gives 800x600
    // pixels, and max(1, …) still gives a valid image for an empty area.
    const QRectF area = scene_->itemsBoundingRect().adjusted(-10, -10, 10, 10);
    QImage image(std::max(1, static_cast<int>(std::ceil(area.width() * 2))),
                 std::max(1, static_cast<int>(std::ceil(area.height() * 2))),
                 QImage::Format_ARGB32);
    // A new QImage's memory is not cleared, so the background is filled white first.
    image.fill(Qt::white);
    {
        // Scoped so the painter has ended before the image is saved.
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
    // The file's size is in scene units, and the view box starts at 0,0; render maps the area onto
    // it.
    svg.setSize(area.size().toSize());
    svg.setViewBox(QRectF(QPointF(0, 0), area.size()));
    svg.setTitle(QStringLiteral("Сеть слов"));
    QPainter painter;
    // begin fails when the generator cannot open the file, which is reported as an unwritable
    // file.
    if (!painter.begin(&svg)) {
        throw Error(QStringLiteral("Не удалось записать файл %1").arg(path));
    }
    scene_->render(&painter, QRectF(QPointF(0, 0), area.size()), area);
    // end completes the SVG output.
    painter.end();
}

}  // namespace quillon
