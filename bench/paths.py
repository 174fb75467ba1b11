"""Where the benchmark finds the programs and puts its report, and the data set sizes."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TYPEA = os.path.join(ROOT, "build", "release", "typea")
FLOOR = os.path.join(ROOT, "build", "release", "floor")
# The same program with line tables (preset profile): its samples can be told
# apart by the source they come from, inlined code included.
TYPEA_PROFILE = os.path.join(ROOT, "build", "profile", "typea")
DOCS = os.path.join(ROOT, "docs")
SIZES = [10**5, 10**6, 10**7]
# The WebAssembly build's page (preset wasm).
WEB_PAGE = os.path.join(ROOT, "build", "wasm", "web")
