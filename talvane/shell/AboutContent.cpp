// The About box's content: the credits list and the licence text.
#include "talvane/shell/AboutDlg.h"

#include <array>

namespace talvane::shell {

namespace {

// Each line ends in its format code (see CreditLines in AboutDlg.h): '\t'
// heading, '\n' title, '\r' sub-heading, '\b' picture, anything else plain
// (a blank line is a plain line with nothing but its code).
constexpr std::array<const char*, 38> kCredits = {
    " \x01",
    " \x01",
    "Talvane\n",
    "Building energy simulation\r",
    " \x01",
    " \x01",
    "The Talvane Team\t",
    " \x01",
    "Program design and development\r",
    "The Talvane founding engineers\x01",
    " \x01",
    "Simulation engine\r",
    "Loads, systems and plant\x01",
    "Weather and sun position\x01",
    " \x01",
    "User interface\r",
    "Main window, wizards and property screens\x01",
    "Diagrams and geometry views\x01",
    "Reports and result trees\x01",
    " \x01",
    "Building database and rules\r",
    "Component library and rule processor\x01",
    "Compliance rule sets\x01",
    " \x01",
    "Testing\r",
    "Every module's unit and window tests\x01",
    "Whole-building comparison runs\x01",
    " \x01",
    "Built With\t",
    " \x01",
    "Qt\x01",
    "GoogleTest and Google Benchmark\x01",
    "libpng and curl\x01",
    " \x01",
    "Thank You\t",
    "to everyone who models buildings to save energy\x01",
    " \x01",
    " \x01",
};

// The raw literal ends at the first closing bracket followed directly by a double quote, so the
// text writes its quotes as &quot;, which also keeps that pair from occurring. The string is
// parsed as HTML by the License page, so a plain ampersand or angle bracket in new wording has to
// be written as an entity too. It is read as UTF-8.
constexpr const char* kLicence = R"(<html><body>
<h3>Talvane License</h3>
<p>Copyright &copy; 2026 the Talvane developers.</p>
<p>Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the &quot;Software&quot;),
to deal in the Software without restriction, including without limitation the
rights to use, copy, modify, merge, publish, distribute, sublicense, and/or
sell copies of the Software, and to permit persons to whom the Software is
furnished to do so, subject to the following conditions:</p>
<p>The above copyright notice and this permission notice shall be included in
all copies or substantial portions of the Software.</p>
<p><b>THE SOFTWARE IS PROVIDED &quot;AS IS&quot;, WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO
EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES
OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE,
ARISING FROM, OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER
DEALINGS IN THE SOFTWARE.</b></p>
<p>Simulation results are estimates. They depend on the building description,
the weather data and the assumptions of the models, and are no guarantee of
the energy a real building will use.</p>
<p>Talvane uses the Qt toolkit under the terms of the GNU Lesser General Public
License, version 3, and other open-source libraries under their own licences,
whose texts come with the program's source.</p>
</body></html>
)";

} // namespace

// The span views the static array, so it stays valid for the whole run and nobody frees it. The
// array's length is written out as 38: a longer list does not compile until the number is raised,
// while a number larger than the list leaves null pointers at the end, which the dialog would turn
// into std::string, and that is undefined. The dialog copies the lines when it is built.
std::span<const char* const> CreditLines() { return kCredits; }

// Points at static text that the caller must not free. The dialog asks for it only when its
// License page is first shown.
const char* LicenceText() { return kLicence; }

} // namespace talvane::shell
