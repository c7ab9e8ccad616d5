// Picture box: the banner, stretched over the whole box.
#include "ui/accessibility.h"
#include "ui/assets.h"
#include "ui/controls/control.h"

#include <QPainter>

namespace tarnel::ui {

namespace {

class PictureWidget final : public QWidget {
public:
    PictureWidget(const PicBoxProperties &properties, QWidget *parent)
        : QWidget(parent)
        , m_properties(properties)
        , m_picture(bannerPicture())
    {
        setAccessibleRole(*this, QAccessible::Link, true);
        // Tells Qt not to clear the background before painting, which avoids flicker. In return
        // paintEvent must cover the whole rectangle itself, on each of its paths.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // Only display mode 1 stretches. In other modes the picture keeps its own size at the top
        // left, with the back colour around it; when there is no picture, the colour fills the box
        // alone.
        if (m_picture.isNull() || m_properties.displayMode != 1) {
            painter.fillRect(rect(), resolveColour(m_properties.backColour, this));
            if (!m_picture.isNull())
                painter.drawImage(QPoint(0, 0), m_picture);
            return;
        }
        // Interpolates while scaling; without the hint a resized picture looks jagged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The picture takes the box's shape without keeping its proportions: 400 by 100 drawn in a
        // box of 200 by 100 is halved in width only.
        painter.drawImage(rect(), m_picture);
    }

private:
    PicBoxProperties m_properties;
    QImage m_picture;
};

class PictureBoxControl final : public Control {
public:
    PictureBoxControl(const ControlDefinition &definition, QWidget *parent, EventSink &events)
        : Control(definition.name, events)
        , m_widget(new PictureWidget(std::get<PicBoxProperties>(definition.properties), parent))
    {
    }

    QWidget *widget() const override { return m_widget; }

private:
    QPointer<PictureWidget> m_widget;
};

} // namespace

std::unique_ptr<Control> makePicBox(
    const ControlDefinition &definition, QWidget *parent, EventSink &events)
{
    return std::make_unique<PictureBoxControl>(definition, parent, events);
}

} // namespace tarnel::ui
