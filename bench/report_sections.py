"""A section of docs/benchmarks.md made anew, the rest of it kept (the runs
that measure one part only: the page, the Monte Carlo method)."""
from report import REPORT


def replace_section(title, lines):
    """The report's section `title` made anew (added at the end when it has
    none), the rest of it kept."""
    with open(REPORT) as file:
        text = file.read()
    start = text.find(f"\n## {title}\n")
    if start == -1:
        text = text.rstrip("\n") + "\n\n"
        start = len(text) - 1
        end = -1
    else:
        end = text.find("\n## ", start + 1)
    new = "\n".join(lines) + "\n"
    with open(REPORT, "w") as file:
        file.write(text[:start + 1] + new + (text[end:] if end != -1 else ""))


def replace_page_section(lines):
    """The page's section of the report made anew, the rest of it kept."""
    with open(REPORT) as file:
        text = file.read()
    start = text.index("\n## The page\n")
    end = text.find("\n## ", start + 1)
    new = "\n".join(lines[1:]) + "\n"
    with open(REPORT, "w") as file:
        file.write(text[:start + 1] + new + (text[end:] if end != -1 else ""))
