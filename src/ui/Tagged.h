#pragma once

#include <QVariant>

// Every control carries its id in the property "controlId", where tests find it.
template <typename Widget>
Widget* Tagged(Widget* widget, int controlId) {
    widget->setProperty("controlId", controlId);
    return widget;
}
