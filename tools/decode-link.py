#!/usr/bin/env python3
"""Shows what a velmora-check results link holds; run it with -h for its
usage. The work is done by velmora_link, which the tests import."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import velmora_link  # noqa: E402

if __name__ == "__main__":
    sys.exit(velmora_link.main(sys.argv[1:]))
