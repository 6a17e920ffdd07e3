#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "visa/Visa.h"

namespace frontpanel {

// Interface of an instrument; the numbers are stored as they are in the console's table.
enum class InterfaceKind : std::int32_t { Gpib = 2, Usb = 4 };

// A session slot that holds no session. The tables are unsigned VISA handles, so this is
// the all-ones handle, which no VISA library hands out.
inline constexpr ViSession kNoSession = static_cast<ViSession>(-1);

// One discovered instrument. `index` is its slot in the GPIB or USB session table;
// `text` is its resource name (a decimal-form USB name is stored in hexadecimal form).
struct InstrumentEntry {
  InterfaceKind kind = InterfaceKind::Gpib;
  std::int32_t index = 0;
  std::string text;

  friend bool operator==(const InstrumentEntry&, const InstrumentEntry&) = default;
};

// The command console's view of the instruments: the first four rows of the device list.
// The console dialog owns it; discovery fills it. A row kind of -1 marks an empty row.
struct ConsoleDeviceTable {
  static constexpr int kRows = 4;

  int m_rowCount = 0;
  std::array<std::string, kRows> m_rowLabels{};
  std::array<std::int16_t, kRows> m_rowKinds{-1, -1, -1, -1};
  std::array<ViSession, kRows> m_rowSessions{kNoSession, kNoSession, kNoSession, kNoSession};
};

// The panel's device list as discovery drives it. The panel implements it on its list box;
// widths are in the list's own units, measured with the list's font.
class DeviceListView {
 public:
  virtual ~DeviceListView() = default;

  virtual void ClearRows() = 0;
  virtual void AddRow(const std::string& text) = 0;
  virtual void EnableList(bool enable) = 0;
  virtual void SelectRow(int row) = 0;
  virtual int TextWidth(const std::string& text) const = 0;
  virtual void SetHorizontalExtent(int width) = 0;
};

}  // namespace frontpanel
