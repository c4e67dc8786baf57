#pragma once
// The network picture window: the pairs of a Picture (NetworkLayout.h) drawn
// in a QGraphicsView "View": node size by word frequency, edge width by the
// measure, colour by community. The wheel zooms, dragging pans, hovering a
// word or a line shows its numbers; a click on a word emits wordClicked.
// savePng/saveSvg write the whole scene. Errors: a file that cannot be
// written throws quillon::Error naming it. GUI thread only.

#include <QGraphicsView>
#include <QString>
#include <QWidget>

#include "browse/NetworkLayout.h"

class QGraphicsScene;

namespace quillon {

class NetworkWindow : public QWidget {
    Q_OBJECT

  public:
    explicit NetworkWindow(const picture::Picture& picture, QWidget* parent = nullptr);

    void savePng(const QString& path) const;
    void saveSvg(const QString& path) const;
    QGraphicsScene* scene() const { return scene_; }

  signals:
    void wordClicked(const QString& word);

  private:
    QGraphicsScene* scene_ = nullptr;
};

}  // namespace quillon
