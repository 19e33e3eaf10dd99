// create / destroy: not written yet.
