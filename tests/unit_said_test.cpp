// What a unit's field says (unit_said): the table worked by hand
// (unit_said_cases.tsv, which the page's panels' test gives to the page's
// module too): every unit's and every prefix's name, compound units, the
// factor to SI, plain numbers, and the faults said in the field.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tsv_fields.h"
#include "unit.h"
#include "unit_said_cases.h"

namespace {

TEST(UnitSaid, TheTableOfNamesWorkedByHand) {
    std::istringstream table(unit_said_cases_tsv);
    int cases = 0;
    for (std::string line; std::getline(table, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::vector<std::string> f = tsv_fields(line);
        ASSERT_GE(f.size(), 2u) << line;
        SCOPED_TRACE(f[0]);
        const std::string want = f.size() > 2 ? f[2] : "";
        const unit_saying s = unit_said(f[1]);
        const bool said = want.starts_with("单位：") && !want.starts_with("单位“");
        EXPECT_EQ(s.said.view(), said ? want : "");
        EXPECT_EQ(s.fault.view(), said ? "" : want);
        ++cases;
    }
    EXPECT_GT(cases, 100);
}

}  // namespace
