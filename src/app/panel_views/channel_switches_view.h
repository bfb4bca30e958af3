// The channel and display-mode switches' widgets on the main template.
#pragma once
#include <QWidget>

#include "panels/channel_switches.h"

namespace k740 {

void CreateChannelSwitchesView(QWidget* form, ChannelSwitches& panel);

} // namespace k740
