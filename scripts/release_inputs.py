"""The checks of what the release scripts take from their caller, written once for all of them:
SOURCE_DATE_EPOCH and the GitHub repository's OWNER/NAME. A refusal is a ValueError whose text
is the one line to show.
"""

import re
import time

# As `date +%s` prints a time: ASCII digits, a minus before 1970. int() alone would also take
# blanks around it, underscores between the digits and the digits of any script.
kEpochForm = re.compile(r"-?[0-9]+")
# More digits than any format's range holds; int() refuses some 4,300 digits with a traceback.
kEpochDigits = 20
# GitHub's forms: an owner of letters, digits and inner hyphens, a name of letters, digits,
# ".", "_" and "-" but not "." or "..", which a URL's path would read as folders.
kRepositoryForm = re.compile(r"[A-Za-z0-9](?:[A-Za-z0-9-]*[A-Za-z0-9])?/(?!\.\.?$)[A-Za-z0-9._-]+")


def day(epoch):
    return time.strftime("%Y-%m-%d", time.gmtime(epoch))


def source_date_epoch(text, earliest, latest, holder):
    """The seconds of SOURCE_DATE_EPOCH's text (None: not set), from earliest to latest, the
    times that holder (say, "a .zip") can hold."""
    if text is None or not kEpochForm.fullmatch(text):
        shown = "is not set" if text is None else f"is {text!r}"
        raise ValueError(f"SOURCE_DATE_EPOCH must hold a time in seconds since 1970, in ASCII "
                         f"digits, and {shown}")
    if len(text.lstrip("-")) > kEpochDigits or not earliest <= int(text) <= latest:
        raise ValueError(f"SOURCE_DATE_EPOCH={text} is out of what {holder} holds, "
                         f"{day(earliest)} to {day(latest)}")
    return int(text)


def repository(text):
    """text, when it is a GitHub repository's OWNER/NAME."""
    if not kRepositoryForm.fullmatch(text):
        raise ValueError(f"--repository {text!r} is not a GitHub repository's OWNER/NAME")
    return text
