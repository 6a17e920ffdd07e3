#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "LibreOffice.h"

namespace office::excel::testing {

// The first chart of a saved workbook as LibreOffice draws it. Saved as flat OpenDocument,
// a chart keeps the figures it shows as its own table and says for each series its kind
// and axis, so what the chart shows can be checked without looking at a picture.
struct DrawnChart {
  std::vector<double> values;       // the table's numbers, row by row
  std::vector<std::string> series;  // each series' start tag: chart:class, chart:attached-axis
  std::string text;                 // the whole chart part, for failure messages
};

inline DrawnChart DrawChartOf(testsupport::LibreOffice& office, const std::filesystem::path& file,
                              const std::filesystem::path& work) {
  DrawnChart drawn;
  const auto flat = office.Convert(file, "fods", work);
  EXPECT_EQ(flat.size(), 1u);
  if (flat.empty()) return drawn;
  std::ifstream in(flat.front(), std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string document = whole.str();
  const std::size_t start = document.find("<chart:chart");
  EXPECT_NE(start, std::string::npos) << "no chart in LibreOffice's document";
  if (start == std::string::npos) return drawn;
  drawn.text = document.substr(start, document.find("</office:chart>", start) - start);
  const std::regex value("office:value=\"([^\"]*)\"");
  for (std::sregex_iterator it(drawn.text.begin(), drawn.text.end(), value), end; it != end; ++it) {
    drawn.values.push_back(std::stod((*it)[1].str()));
  }
  const std::regex series("<chart:series [^>]*>");
  for (std::sregex_iterator it(drawn.text.begin(), drawn.text.end(), series), end; it != end; ++it) {
    drawn.series.push_back(it->str());
  }
  return drawn;
}

}  // namespace office::excel::testing
