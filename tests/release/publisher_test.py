#!/usr/bin/env python3
"""The publisher settings (packaging/publisher.cmake) as cmake/PelkPublisher.cmake
checks them.

    python3 publisher_test.py

Each case puts the checking script beside a publisher file of its own in a
temporary tree: run with cmake -P (what package.sh --publish asks), it names
every setting that is still a placeholder, malformed or in a reserved domain
and nothing else; included by a build, a malformed value stops the
configuration, and the name is escaped for the files it lands in.

The fictional publisher below lives under .test, which the check refuses
like every reserved domain; these cases pass the check's test-only switch
that accepts .test and nothing else.
"""
import os
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
CHECK = os.path.join(ROOT, "cmake", "PelkPublisher.cmake")

REAL = {
    "PELK_PUBLISHER_NAME": "Survey Tools Ltd.",
    "PELK_PUBLISHER_EMAIL": "releases@survey-tools.test",
    "PELK_PUBLISHER_HOME_PAGE": "https://survey-tools.test/pelk/",
    "PELK_APPSTREAM_ID": "test.survey_tools.pelk",
}


class PublisherTest(unittest.TestCase):
    def tree(self, settings):
        folder = tempfile.mkdtemp(prefix="pelk-publisher-")
        self.addCleanup(shutil.rmtree, folder, True)
        for sub in ("cmake", "packaging"):
            os.mkdir(os.path.join(folder, sub))
        shutil.copy(CHECK, os.path.join(folder, "cmake"))
        with open(os.path.join(folder, "packaging", "publisher.cmake"), "w", encoding="utf-8") as f:
            for name, value in settings.items():
                f.write('set(%s "%s")\n' % (name, value))
        return folder

    def problems(self, settings, accept_dot_test=True):
        """The settings that cmake -P names, one per line it prints."""
        folder = self.tree(settings)
        switch = ["-DPELK_PUBLISHER_TESTS_ONLY_ACCEPT_DOT_TEST=ON"] if accept_dot_test else []
        done = subprocess.run(["cmake"] + switch + ["-P", os.path.join(folder, "cmake", "PelkPublisher.cmake")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        self.assertEqual((done.returncode, done.stdout), (0, ""))
        return [line.split(" ")[0] for line in done.stderr.splitlines()]

    def test_the_defaults_are_placeholders_each_named(self):
        done = subprocess.run(["cmake", "-P", CHECK], stderr=subprocess.PIPE, text=True)
        named = [line.split(" ")[0] for line in done.stderr.splitlines()]
        self.assertEqual(named, list(REAL))
        self.assertIn('is still the placeholder "PelkDev"', done.stderr)

    def test_a_publishers_own_values_pass(self):
        self.assertEqual(self.problems(REAL), [])
        self.assertEqual(self.problems(dict(REAL, PELK_PUBLISHER_HOME_PAGE="http://example-survey.test/")), [])
        # Names are not only ASCII: what would break a file is escaped there.
        for name in ("Tallis & Brook Geodata, Ltd.", "Geofísica <Zoë> O'Brien (Ørsted) @ 100%"):
            with self.subTest(name=name):
                self.assertEqual(self.problems(dict(REAL, PELK_PUBLISHER_NAME=name)), [])

    def test_reserved_domains_are_refused_wherever_they_stand(self):
        domains = ["acme.test", "pelk.invalid", "acme.local", "localhost.localdomain", "localhost",
                   "app.localhost", "example.com", "www.example.net", "example.org", "tools.example",
                   "ACME.TEST"]
        for domain in domains:
            id = ".".join(reversed(domain.split("."))) + ".pelk"
            for setting, value in (("PELK_PUBLISHER_EMAIL", "releases@" + domain),
                                   ("PELK_PUBLISHER_HOME_PAGE", "https://%s:8443/pelk/" % domain),
                                   ("PELK_APPSTREAM_ID", id)):
                with self.subTest(setting=setting, value=value):
                    real = dict(REAL, PELK_PUBLISHER_EMAIL="releases@survey-tools.com",
                                PELK_PUBLISHER_HOME_PAGE="https://survey-tools.com/",
                                PELK_APPSTREAM_ID="com.survey_tools.pelk")
                    self.assertEqual(self.problems(dict(real, **{setting: value}), False), [setting])
                    # The tests' switch lets .test through, and nothing else.
                    accepted = domain.lower().endswith(".test")
                    self.assertEqual(self.problems(dict(real, **{setting: value})), [] if accepted else [setting])

    def test_the_publisher_file_cannot_turn_on_the_tests_switch(self):
        settings = dict(REAL, PELK_PUBLISHER_TESTS_ONLY_ACCEPT_DOT_TEST="ON")
        self.assertEqual(self.problems(settings, False),
                         ["PELK_PUBLISHER_EMAIL", "PELK_PUBLISHER_HOME_PAGE", "PELK_APPSTREAM_ID"])

    def test_each_placeholder_or_malformed_value_is_named_alone(self):
        cases = [
            ("PELK_PUBLISHER_NAME", "PelkDev"),
            ("PELK_PUBLISHER_NAME", ""),
            ("PELK_PUBLISHER_NAME", 'Say \\"hi\\"'),
            ("PELK_PUBLISHER_NAME", "Back\\\\slash"),
            ("PELK_PUBLISHER_NAME", "Dollar$ Ltd."),
            ("PELK_PUBLISHER_NAME", "Semi;colon"),
            ("PELK_PUBLISHER_NAME", "Tab\tLtd."),
            ("PELK_PUBLISHER_NAME", " Leading blank"),
            ("PELK_PUBLISHER_EMAIL", "pelk@pelk.example.org"),
            ("PELK_PUBLISHER_EMAIL", "me@EXAMPLE.com"),
            ("PELK_PUBLISHER_EMAIL", "releases at survey-tools.test"),
            ("PELK_PUBLISHER_EMAIL", "Survey Tools <releases@survey-tools.test>"),
            ("PELK_PUBLISHER_HOME_PAGE", "https://www.example.org/pelk/"),
            ("PELK_PUBLISHER_HOME_PAGE", "https://tools.example/"),
            ("PELK_PUBLISHER_HOME_PAGE", "https://survey-tools.test"),
            ("PELK_PUBLISHER_HOME_PAGE", "https://survey-tools.test/?page=pelk"),
            ("PELK_PUBLISHER_HOME_PAGE", "ftp://survey-tools.test/"),
            ("PELK_APPSTREAM_ID", "org.example.pelk"),
            ("PELK_APPSTREAM_ID", "com.example.tools.pelk"),
            ("PELK_APPSTREAM_ID", "test.survey-tools.pelk"),
            ("PELK_APPSTREAM_ID", "pelk"),
        ]
        for setting, value in cases:
            with self.subTest(setting=setting, value=value):
                self.assertEqual(self.problems(dict(REAL, **{setting: value})), [setting])

    def configure(self, settings):
        """A build that includes the check and shows the names it sets."""
        folder = self.tree(settings)
        with open(os.path.join(folder, "CMakeLists.txt"), "w") as f:
            f.write("cmake_minimum_required(VERSION 3.20)\nproject(P LANGUAGES NONE)\n"
                    "include(cmake/PelkPublisher.cmake)\n"
                    'message(STATUS "home page button: ${PELK_HOME_PAGE}")\n'
                    'message(STATUS "XML: ${PELK_PUBLISHER_NAME_XML}")\n'
                    'message(STATUS "Maintainer: ${PELK_PACKAGE_CONTACT}")\n')
        return subprocess.run(["cmake", "-S", folder, "-B", os.path.join(folder, "build")],
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def test_a_build_takes_the_home_page_and_stops_at_a_malformed_value(self):
        done = self.configure(REAL)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("home page button: https://survey-tools.test/pelk/?from=Pelk", done.stdout)
        done = self.configure(dict(REAL, PELK_PUBLISHER_EMAIL="nobody"))
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('PELK_PUBLISHER_EMAIL in packaging/publisher.cmake is "nobody"', done.stderr)

    def test_a_build_escapes_the_name_for_xml_and_the_maintainer_field(self):
        # A comma, parentheses, < or @ would split or cut the Maintainer field
        # unquoted; a plain name stays as it is.
        cases = [
            ("Survey Tools Ltd.", "Survey Tools Ltd.", "Survey Tools Ltd. <releases@survey-tools.test>"),
            ("Tallis & Brook Geodata, Ltd.", "Tallis &amp; Brook Geodata, Ltd.",
             '"Tallis & Brook Geodata, Ltd." <releases@survey-tools.test>'),
            ("Zoë <Ørsted> (Geo)", "Zoë &lt;Ørsted&gt; (Geo)", '"Zoë <Ørsted> (Geo)" <releases@survey-tools.test>'),
        ]
        for name, xml, contact in cases:
            with self.subTest(name=name):
                done = self.configure(dict(REAL, PELK_PUBLISHER_NAME=name))
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertIn("-- XML: %s\n" % xml, done.stdout)
                self.assertIn("-- Maintainer: %s\n" % contact, done.stdout)

if __name__ == "__main__":
    unittest.main()
