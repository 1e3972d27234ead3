"""What the manual pages say besides the declarations of --help: each program's one-line summary,
its examples, and the order in which SEE ALSO names the programs."""

PROGRAMS = ("kristall", "kristall-run", "kristall-report", "kristall-plot")

PAGES = {
    "kristall": {
        "summary": "crystal growth on a 500 x 500 field, shown in a window",
        "examples": [
            ("Open the window:", "kristall"),
            ("Print the version without opening a window:", "kristall --version"),
        ],
    },
    "kristall-run": {
        "summary": "play crystal growth runs without a window",
        "examples": [
            ("Play three runs and write the picture after the last one:",
             "kristall-run --runs 3 --png last.png"),
            ("Sweep speeds 5 to 20 in steps of 5 with two seeds each on every processor, and write "
             "the runs and steps tables for kristall-report:",
             "kristall-run --speed 5..20:5 --seed 1,2 --runs-csv runs.csv --steps-csv steps.csv"),
            ("Show the picture of one field with ImageMagick's display, through a pipe:",
             "kristall-run --size 256 --png - | display -"),
        ],
    },
    "kristall-report": {
        "summary": "summarise, merge and check the tables of kristall-run",
        "examples": [
            ("The summary of a sweep's runs and steps tables on standard output:",
             "kristall-report --summary - runs.csv steps.csv"),
            ("Merge the tables of a sweep played in four parts into one folder, compressed:",
             "kristall-report --merge all --compress zst part-*/runs.csv part-*/steps.csv"),
            ("Check a runs table that kristall-run writes to a pipe:",
             "kristall-run --seed 1..4 --runs-csv - | kristall-report -"),
        ],
    },
    "kristall-plot": {
        "summary": "draw the figure of a study from the tables of kristall-run",
        "examples": [
            ("A one-column figure of a sweep's tables as PDF, with its caption in "
             "figure.pdf.caption.txt:",
             "kristall-plot -o figure.pdf --width-mm 89 runs.csv steps.csv crystals.csv"),
            ("Only the fraction and Avrami panels, as PNG:",
             "kristall-plot -o growth.png --panels fraction,avrami --dpi 300 runs.csv steps.csv"),
        ],
    },
}
