"""Builds the package's extension with the repository's own CMake build.

The extension links the host core, and the module it loads is built from
the same sources with the same flags as every other host's: both come from
the CMake targets, so that this file restates none of their sources or
flags. Needs the whole repository (this folder's parent) and, from Debian,
cmake, g++, python3-dev, pybind11-dev and python3-numpy; no network.
"""

import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        if not (ROOT / "CMakeLists.txt").is_file() or not (ROOT / "hostcore").is_dir():
            raise RuntimeError(f"kelifft's Python package builds from the repository it sits in; "
                               f"{ROOT} holds no kelifft sources")
        build_dir = pathlib.Path(self.build_temp).resolve() / "cmake"
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build_dir),
                        "-DCMAKE_BUILD_TYPE=Release", "-DKELIFFT_TESTS=OFF",
                        "-DKELIFFT_OCTAVE=OFF", "-DKELIFFT_PYTHON=ON",
                        f"-DPython_EXECUTABLE={sys.executable}"], check=True)
        subprocess.run(["cmake", "--build", str(build_dir), "--target", "kelifft_python_package"],
                       check=True)
        target = pathlib.Path(self.get_ext_fullpath(ext.name)).resolve()
        target.parent.mkdir(parents=True, exist_ok=True)
        built = build_dir / "python" / "kelifft"
        shutil.copy2(built / target.name, target)
        shutil.copy2(built / "libkelifft.so", target.parent / "libkelifft.so")


setup(ext_modules=[Extension("kelifft._kelifft", sources=[])], cmdclass={"build_ext": CMakeBuild})
