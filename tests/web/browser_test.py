"""The web page in a real browser: headless chromium driven by selenium, against the page
served by Python's http.server on 127.0.0.1 and a port free at the time.

Run with Debian's /usr/bin/python3 (python3-selenium) by browser_test.sh, which builds the page
first and skips the test where the browser or emscripten cannot be had.

    browser_test.py PAGE_DIR CANVAS_TEXT LEXIDECK_DICT SAMPLE_DIR
"""
import base64
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from served_page import WAIT_SECONDS, served_page

PAGE_DIR, CANVAS_TEXT, DATA_TOOL, SAMPLE_DIR = sys.argv[1:5]
DEMO_DIR = os.path.normpath(os.path.join(PAGE_DIR, '..', 'demo'))

BLACK = (0, 0, 0)
BLUE = (0, 0, 0xAA)
RED = (0xAA, 0, 0)

READ_CANVAS = """
const canvas = document.getElementById('screen');
const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
let text = '';
for (let i = 0; i < data.length; i += 0x8000) {
  text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
}
return [canvas.width, canvas.height, btoa(text)];
"""


class Canvas:
    """One picture of the canvas: its pixels and the text the console's glyph matching reads."""

    def __init__(self, width, height, rgba):
        self.width, self.height, self.rgba = width, height, rgba

    def pixel(self, x, y):
        at = 4 * (y * self.width + x)
        return tuple(self.rgba[at:at + 3])

    def rows(self, mode):
        with tempfile.NamedTemporaryFile() as raw:
            raw.write(self.rgba)
            raw.flush()
            out = subprocess.run([CANVAS_TEXT, mode, raw.name], check=True,
                                 capture_output=True, timeout=30)
        return out.stdout.decode('utf-8').split('\n')[:-1]

    def row(self, mode, number):
        return self.rows(mode)[number - 1]


class WebPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.page = served_page(PAGE_DIR, logging=True)
        cls.browser, cls.url, _ = cls.page.__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.page.__exit__(None, None, None)

    # --- Helpers ---

    def canvas(self):
        width, height, data = self.browser.execute_script(READ_CANVAS)
        return Canvas(width, height, base64.b64decode(data))

    def wait_for(self, what, condition):
        """Reads the canvas until `condition(canvas)` holds; fails after WAIT_SECONDS."""
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            picture = self.canvas()
            if condition(picture):
                return picture
            if time.monotonic() > deadline:
                self.fail('waited in vain for %s; the canvas shows:\n%s\n%s' % (
                    what, '\n'.join(picture.rows('graphics')), '\n'.join(picture.rows('text'))))
            time.sleep(0.1)

    def wait_for_row(self, mode, number, prefix):
        return self.wait_for('row %d to begin with %r' % (number, prefix),
                             lambda c: c.row(mode, number).startswith(prefix))

    def keys(self, *typed):
        ActionChains(self.browser).send_keys(*typed).perform()

    def element(self, name):
        return self.browser.find_element(By.ID, name)

    def wait_for_element(self, name, shown):
        deadline = time.monotonic() + WAIT_SECONDS
        while self.element(name).is_displayed() != shown:
            if time.monotonic() > deadline:
                self.fail('%s is %s' % (name, 'hidden' if shown else 'shown'))
            time.sleep(0.1)

    def open_page(self):
        self.browser.get(self.url)
        menu = self.wait_for_row('graphics', 14, '     5 - End')
        self.element('screen').click()
        return menu

    def data_directory(self, files):
        """A directory with `files` (relative path: bytes)."""
        directory = tempfile.mkdtemp(prefix='lexideck-own-data-')
        self.addCleanup(shutil.rmtree, directory, True)
        for name, content in files.items():
            path = os.path.join(directory, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as out:
                out.write(content)
        return directory

    def own_data(self, files):
        """`files` (name: bytes) given to the page's file input."""
        directory = self.data_directory(files)
        paths = [os.path.join(directory, name) for name in files]
        self.element('data-files').send_keys('\n'.join(paths))

    def expected_meaning(self, dictionary, word):
        out = subprocess.run([DATA_TOOL, 'lookup', dictionary, word], capture_output=True,
                             check=True, timeout=30)
        return out.stdout.decode('cp437').rstrip('\r\n')

    def look_up(self, word):
        self.keys('1')
        self.wait_for('the word entry', lambda c: any('Enter word :' in row
                                                      for row in c.rows('graphics')))
        self.keys(word, Keys.ENTER)
        self.wait_for('the question', lambda c: any('Is This correct ? y/n' in row
                                                    for row in c.rows('graphics')))
        self.keys('y')
        return self.wait_for_row('graphics', 8, word + ' means : ')

    def sample(self, name):
        with open(os.path.join(SAMPLE_DIR, name), 'rb') as data:
            return data.read()

    # --- The tests ---

    def test_menu_lookup_help_and_exit_picture(self):
        menu = self.open_page()
        # The frame line under the title: pixel row 50, from x = 1 to the right edge.
        self.assertEqual(menu.pixel(0, 50), BLACK)
        for x in (1, 320, 639):
            self.assertEqual(menu.pixel(x, 50), BLUE, 'pixel (%d, 50)' % x)
        self.assertEqual(menu.pixel(320, 49), BLACK)
        self.assertEqual(menu.pixel(320, 51), BLACK)
        rows = menu.rows('graphics')
        self.assertTrue(rows[0].startswith(' ' * 15 + 'Lexideck ver.1.0 '), rows[0])
        self.assertEqual(rows[5].rstrip(), '     1 - English to Dutch')
        self.assertEqual(rows[7].rstrip(), '     2 - Dutch to English')
        self.assertEqual(rows[9].rstrip(), '     3 - Help')

        meaning = self.expected_meaning(os.path.join(DEMO_DIR, 'eng-nld.dic'), 'house')
        result = self.look_up('house')
        shown = result.rows('graphics')[7][len('house means : '):].rstrip()
        self.assertTrue(meaning.startswith(shown) and shown, (shown, meaning))

        self.keys('x')  # any key: back to the menu
        self.wait_for_row('graphics', 14, '     5 - End')
        self.keys('3')
        self.wait_for('help page 1', lambda c: any('page 1 of 2' in row
                                                   for row in c.rows('graphics')))
        self.keys(Keys.ARROW_RIGHT)
        page2 = self.wait_for('help page 2', lambda c: any('page 2 of 2' in row
                                                           for row in c.rows('graphics')))
        self.assertTrue(any(row.startswith('Letters keep their case')
                            for row in page2.rows('graphics')))
        self.keys(Keys.ESCAPE)
        self.wait_for_row('graphics', 14, '     5 - End')

        self.keys('5')
        # A cell of one colour reads as a full block: a blank on the red panel looks the same.
        panel = lambda c, row: c.row('text', row).replace('\u2588', ' ')[19:59]
        picture = self.wait_for('the exit picture',
                                lambda c: panel(c, 4)[13:26] == 'Lexi deck - 1')
        rows = picture.rows('text')
        self.assertEqual(rows[0], '\u2593' * 80)
        self.assertEqual(rows[3][:19], '\u2593' * 19)
        self.assertEqual(rows[21], '\u2593' * 80)
        self.assertEqual(rows[22].strip(), '')
        self.assertEqual(panel(picture, 8).strip(), 'ORVANEX-LABS')
        self.assertEqual(panel(picture, 10), '\u2500' * 40)
        self.assertEqual(panel(picture, 12).strip(), 'See you later')
        self.assertEqual(picture.pixel(19 * 8, 40 + 3 * 16), RED, 'the panel, column 20, row 4')
        self.wait_for_element('start-again', True)
        # The picture stays once the program has ended.
        time.sleep(0.5)
        self.assertEqual(self.canvas().rows('text'), rows)

        self.element('start-again').click()
        self.wait_for_row('graphics', 14, '     5 - End')
        self.wait_for_element('start-again', False)

    def test_own_data_with_names_matched_ignoring_case(self):
        self.open_page()
        self.own_data({
            'ldeck.dat': b'Ownish\r\nDutch\r\nOWN.DIC\r\nnld-eng.dic\r\n',
            'own.dic': b'house,"eigen huis"\r\ncat,kat\r\n',
            'nld-eng.dic': self.sample('nld-eng.dic'),
            'LDECK1.HLP': self.sample('ldeck1.hlp'),
        })
        self.wait_for_row('graphics', 6, '     1 - Ownish to Dutch')
        self.element('screen').click()
        result = self.look_up('house')
        self.assertEqual(result.row('graphics', 8).rstrip(), 'house means : eigen huis')

    def test_own_data_folder_with_a_subdirectory(self):
        self.open_page()
        folder = self.data_directory({
            'LDECK.DAT': b'Mine\r\nDutch\r\nwords/mine.dic\r\nwords/mine.dic\r\n',
            'Words/MINE.dic': b'house,thuis\r\n',
        })
        self.element('data-folder').send_keys(folder)
        self.wait_for_row('graphics', 6, '     1 - Mine to Dutch')
        self.element('screen').click()
        self.assertEqual(self.look_up('house').row('graphics', 8).rstrip(), 'house means : thuis')

    def test_keys_the_browser_would_take_stay_with_the_program(self):
        self.open_page()
        self.keys(Keys.TAB, Keys.F1, Keys.BACKSPACE, Keys.ARROW_DOWN, Keys.F5)
        self.assertEqual(self.browser.execute_script('return document.activeElement.id'), 'screen')
        self.keys('1')
        self.wait_for('the word entry', lambda c: any('Enter word :' in row
                                                      for row in c.rows('graphics')))
        self.assertTrue(self.browser.current_url.startswith(self.url))

    def test_own_data_dropped_on_the_page(self):
        self.open_page()
        # What a drop of two files gives the page; the browser lets no test drag real files.
        self.browser.execute_script("""
            const transfer = new DataTransfer();
            transfer.items.add(new File(['Dropped\\r\\nDutch\\r\\nd.dic\\r\\nd.dic\\r\\n'],
                                        'ldeck.dat'));
            transfer.items.add(new File(['house,"huis, gedropt"\\r\\n'], 'D.DIC'));
            document.body.dispatchEvent(new DragEvent('drop', {dataTransfer: transfer,
                                                               bubbles: true, cancelable: true}));
        """)
        self.wait_for_row('graphics', 6, '     1 - Dropped to Dutch')
        self.element('screen').click()
        self.assertEqual(self.look_up('house').row('graphics', 8).rstrip(),
                         'house means : huis, gedropt')

    def test_text_from_an_on_screen_keyboard(self):
        self.open_page()
        self.browser.execute_script("""
            const field = document.getElementById('keyboard-field');
            field.focus();
            field.value = '3';
            field.dispatchEvent(new InputEvent('input', {data: '3', inputType: 'insertText'}));
        """)
        self.wait_for('help page 1', lambda c: any('page 1 of 2' in row
                                                   for row in c.rows('graphics')))

    def test_failure_at_start_shows_on_the_canvas_and_in_the_console(self):
        self.open_page()
        self.browser.get_log('browser')  # what came before
        self.own_data({'ldeck1.hlp': self.sample('ldeck1.hlp')})
        report = self.wait_for('the report', lambda c: 'Hit any key to return to system'
                               in '\n'.join(c.rows('text')))
        self.assertTrue(report.row('text', 2).startswith(
            'File not found in line 0 of module LDECK1   at address '), report.rows('text'))
        logged = [entry['message'] for entry in self.browser.get_log('browser')]
        self.assertTrue(any('File not found in line 0 of module LDECK1' in m for m in logged),
                        logged)
        # Keys typed before the report's short pause has passed are dropped.
        time.sleep(1)
        self.element('screen').click()
        self.keys('x')
        self.wait_for_element('start-again', True)
        self.element('demo-data').click()
        self.wait_for_row('graphics', 6, '     1 - English to Dutch')
        self.wait_for_element('demo-data', False)


if __name__ == '__main__':
    unittest.main(argv=sys.argv[:1], verbosity=2)
