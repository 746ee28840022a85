# Orca under scripts/orca/run.sh: its debug file (a name ending in ".debug") is opened line
# buffered, so that every line is on the disk however Orca ends.
import builtins
_open = builtins.open
def _line_open(file, mode='r', buffering=-1, *a, **k):
    if isinstance(file, str) and file.endswith('.debug') and ('w' in mode or 'a' in mode):
        buffering = 1
    return _open(file, mode, buffering, *a, **k)
builtins.open = _line_open
