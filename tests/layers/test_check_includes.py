"""The include check catches what climbs, and lets pass what stands on lower floors."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parent / 'check_includes.py'
ORDER = ['core', 'scene', 'render', 'platform']


class CheckIncludes(unittest.TestCase):
    def run_on(self, files):
        with tempfile.TemporaryDirectory() as tmp:
            root = pathlib.Path(tmp)
            for name, text in files.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            done = subprocess.run([sys.executable, str(CHECK), '--root', str(root), '--order', *ORDER],
                                  capture_output=True, text=True)
            return done.returncode, done.stdout

    def test_includes_of_the_floor_and_below_pass(self):
        status, out = self.run_on({
            'engine/core/A.h': '#pragma once\n#include <vector>\n',
            'engine/scene/B.cpp': '#include "engine/scene/B.h"\n#include "engine/core/A.h"\n',
            'engine/render/glC.cpp': '#include <GLES3/gl3.h>\n#include "engine/render/glE.h"\n',
            'engine/platform/sdlD.cpp': '#include <SDL.h>\n#include "engine/render/glC.h"\n',
        })
        self.assertEqual((status, out), (0, ''))

    def test_each_fault_names_the_file_the_line_and_the_include(self):
        cases = [
            ('engine/core/Scene.cpp', '#include "engine/render/Camera.h"\n',
             'engine/core/Scene.cpp:1: includes engine/render/Camera.h: core stands below render'),
            ('engine/scene/Loader.cpp', '// notes\n  #  include "engine/platform/Runner.h"\n',
             'engine/scene/Loader.cpp:2: includes engine/platform/Runner.h: scene stands below platform'),
            ('engine/core/Log.cpp', '#include "Script/GameManager.h"\n',
             'engine/core/Log.cpp:1: includes Script/GameManager.h: engine files include engine headers only'),
            ('engine/render/Camera.cpp', '#include <SDL.h>\n',
             'engine/render/Camera.cpp:1: includes SDL.h: only platform/sdl*, platform/web* and render/gl*'),
            ('engine/platform/Runner.cpp', '#include "engine/render/glRenderer.h"\n',
             'engine/platform/Runner.cpp:1: includes engine/render/glRenderer.h: only the desktop and web'),
            ('engine/physics/Physics.cpp', '#include "engine/core/Ref.h"\n',
             'engine/physics/Physics.cpp: in no module of the floors'),
        ]
        for name, text, expected in cases:
            with self.subTest(name=name):
                status, out = self.run_on({name: text})
                self.assertEqual(status, 1)
                self.assertIn(expected, out)

    def test_a_commented_out_include_is_not_an_include(self):
        status, out = self.run_on({'engine/core/A.cpp': '// #include "engine/render/Camera.h"\n'})
        self.assertEqual((status, out), (0, ''))


if __name__ == '__main__':
    unittest.main()
