#pragma once

#include "frontpanel/measure/SetupWriter.h"

namespace frontpanel::measure {

// The steps of a run's set-up, in the order START takes them. Each reads the panel's
// settings through the writer and adds its commands.

// The function and its input; true when the measurement runs on channel 3, which has no
// input conditioning of its own on the panel.
bool AddFunctionCommands(SetupWriter& writer);
void AddReferenceCommands(SetupWriter& writer);
void AddGateCommands(SetupWriter& writer);

void AddLimitCommands(SetupWriter& writer);
void AddSerialCommands(SetupWriter& writer);
void AddScaleCommands(SetupWriter& writer);
void AddStatisticsCommands(SetupWriter& writer);

// Input conditioning of channel 1 or 2; false when its absolute level is out of range, in
// which case the failure is set and nothing of that channel after the check is sent.
bool AddChannelCommands(SetupWriter& writer, int channel);

}  // namespace frontpanel::measure
