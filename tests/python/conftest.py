"""Shared by the package's tests: the package comes from PYTHONPATH (the
build tree's python folder, which CTest sets), kelhost from KELIFFT_KELHOST."""

import os

import numpy as np
import pytest


@pytest.fixture
def rng():
    # One fixed seed: every run draws the same signals.
    return np.random.default_rng(20261215)


@pytest.fixture
def kelhost():
    path = os.environ.get("KELIFFT_KELHOST", "")
    if not path or not os.access(path, os.X_OK):
        pytest.fail("KELIFFT_KELHOST must name the built kelhost")
    return path
