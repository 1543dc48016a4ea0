// List and tree views whose drags name the control they come from, so that a window of this
// process can take them from another window.
#pragma once
#include <QByteArray>
#include <QMimeData>

#include "platform/controls.h"

// The format a drag names its control in.
inline constexpr char kControlFormat[] = "application/x-suite-control";

template <class View, class Item>
class TDragSourceView : public View {
public:
    explicit TDragSourceView(const TControl& c) : control_(&c) {}

protected:
    QMimeData* mimeData(const QList<Item*>& items) const override {
        QMimeData* data = View::mimeData(items);
        if (data) data->setData(kControlFormat, QByteArray::number(reinterpret_cast<quintptr>(control_)));
        return data;
    }

private:
    const TControl* control_;
};
