#!/usr/bin/env python3
"""The served report page in a real browser: headless Chromium, driven through chromedriver,
logs in, chooses the heaviest shipping day of a demo plant, opens the PDF and downloads the
workbook. The page's texts and the files are checked (the PDF against the host program's),
and screenshots stay in --out for a person to look at. Exit 77 (skipped) only when the
browser cannot start here."""

import argparse
import base64
import os
import re
import secrets
import shutil
import signal
import string
import subprocess
import sys
import tempfile
import time
import zipfile

SKIPPED = 77


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def check(condition, message):
    if not condition:
        fail(message)


def pdf_words(path):
    """The words of each page with their boxes, the print date and time masked."""
    text = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True, capture_output=True, text=True).stdout
    text = re.sub(r"<title>.*</title>|<meta [^>]*>", "", text)
    return re.sub(r"(>Emissão:</word>\s*<word [^>]*>)[^<]*(</word>\s*<word [^>]*>)[^<]*", r"\1*\2*", text)


def wait_for(what, condition, seconds=120):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--host", required=True)
    parser.add_argument("--module", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    try:
        from selenium import webdriver
        from selenium.common.exceptions import WebDriverException
        from selenium.webdriver.chrome.service import Service
        from selenium.webdriver.common.by import By
        from selenium.webdriver.support.ui import Select
    except ImportError as e:
        fail("python3-selenium is missing (scripts/install-deps installs it): %s" % e)
    chromium = shutil.which("chromium")
    chromedriver = shutil.which("chromedriver")
    if not chromium or not chromedriver:
        fail("chromium and chromium-driver are missing (scripts/install-deps installs them)")

    work = tempfile.mkdtemp(prefix="serve-browser-")
    downloads = os.path.join(work, "downloads")
    os.mkdir(downloads)
    env = dict(os.environ)
    env["PREEMBARQUE_MODULE"] = args.module
    env["PREEMBARQUE_PASSWORD"] = "".join(secrets.choice(string.ascii_letters + string.digits) for _ in range(20))
    env["PREEMBARQUE_ROLE_PASSWORD"] = "".join(secrets.choice(string.ascii_uppercase + string.digits) for _ in range(29))
    plant = os.path.join(work, "plant.db")
    summary = subprocess.run([args.host, "demo-db", plant], env=env, check=True, capture_output=True, text=True).stdout
    day = re.search(r"Dia de maior expedição: empresa (\d+), ([0-9/]+), destino (.*) \((\d+)\):", summary)
    check(day, "the demo plant names no heaviest day:\n" + summary)
    company, date, destination = day.group(1), day.group(2), day.group(4)
    host_pdf = os.path.join(work, "host.pdf")
    subprocess.run([args.host, "report", "--server", "sqlite:" + plant, "--user", "demo", "--company", company,
                    "--date", date, "--destination", destination, "--pdf", host_pdf],
                   env=env, check=True, capture_output=True)

    server_env = dict(env)
    password = server_env.pop("PREEMBARQUE_PASSWORD")
    server = subprocess.Popen([args.host, "serve", "--server", "sqlite:" + plant, "--listen", "127.0.0.1:0"],
                              env=server_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    driver = None
    try:
        banner = server.stdout.readline()
        served = re.search(r"servido em (http://127\.0\.0\.1:\d+/)", banner)
        if not served:
            server.kill()
            fail("the server did not start: %r %s" % (banner, server.stderr.read()))
        url = served.group(1)

        options = webdriver.ChromeOptions()
        options.binary_location = chromium
        for flag in ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1100,900", "--lang=pt-BR", "--user-data-dir=" + os.path.join(work, "profile")]:
            options.add_argument(flag)
        options.add_experimental_option("prefs", {"download.default_directory": downloads,
                                                  "download.prompt_for_download": False})
        try:
            driver = webdriver.Chrome(service=Service(executable_path=chromedriver), options=options)
        except WebDriverException as e:
            print("SKIP: headless Chromium cannot start here: %s" % str(e).strip().splitlines()[0])
            sys.exit(SKIPPED)
        driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})

        # The login page, in Portuguese.
        driver.get(url)
        check("Entrar" in driver.title, "login page title: " + driver.title)
        body = driver.find_element(By.TAG_NAME, "body").text
        check("Entre com o seu usuário e a sua senha do banco da planta." in body, body)
        driver.find_element(By.ID, "usuario").send_keys("demo")
        driver.find_element(By.ID, "senha").send_keys(password)
        driver.find_element(By.CSS_SELECTOR, "button[type=submit]").click()
        wait_for("the report page", lambda: driver.find_elements(By.ID, "selecao"))

        page = driver.find_element(By.TAG_NAME, "body").text
        for text in ["R213 - Relatório Controle Pré Embarque", "Usuário: demo", "Empresa", "Data Expedição",
                     "Destino", "Pedido", "Visualizar", "Baixar PDF", "Baixar XLSX", "Baixar JSON", "Sair"]:
            check(text in page, "the page lacks %r:\n%s" % (text, page))
        companies = [o.text for o in Select(driver.find_element(By.ID, "empresa")).options]
        check(any("FRIGORÍFICO BOM CORTE LTDA" in c for c in companies), "companies: %r" % companies)

        # The heaviest day, chosen as a person does.
        Select(driver.find_element(By.ID, "empresa")).select_by_value(company)
        field = driver.find_element(By.ID, "data")
        field.clear()
        field.send_keys(date)
        Select(driver.find_element(By.ID, "destino")).select_by_value(destination)
        main_window = driver.current_window_handle
        driver.find_element(By.ID, "visualizar").click()
        status = wait_for("the PDF", lambda: re.search(r"Relatório pronto \(([\d.]+) páginas\)\.",
                                                       driver.find_element(By.ID, "estado").text))
        pages = int(status.group(1).replace(".", ""))

        # "Visualizar" opened the PDF in a tab of its own.
        tabs = wait_for("the PDF's tab", lambda: [h for h in driver.window_handles if h != main_window])
        driver.switch_to.window(tabs[0])
        wait_for("the PDF's address", lambda: driver.current_url.endswith("/ver"))
        pdf_url = driver.current_url
        time.sleep(4)  # let the viewer draw the first page before the picture
        driver.save_screenshot(os.path.join(args.out, "serve-pdf.png"))
        driver.switch_to.window(main_window)
        driver.save_screenshot(os.path.join(args.out, "serve-page.png"))

        # The bytes the browser got for that address, as the page's own session fetches them.
        encoded = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            fetch(arguments[0], {credentials: 'same-origin'}).then(r => r.arrayBuffer()).then(b => {
              let s = ''; const a = new Uint8Array(b);
              for (let i = 0; i < a.length; i += 0x8000) s += String.fromCharCode.apply(null, a.subarray(i, i + 0x8000));
              done(btoa(s));
            }).catch(e => done(''));""", pdf_url)
        served_pdf = os.path.join(work, "served.pdf")
        with open(served_pdf, "wb") as f:
            f.write(base64.b64decode(encoded))
        info = subprocess.run(["pdfinfo", served_pdf], capture_output=True, text=True).stdout
        check(re.search(r"Pages:\s+%d\b" % pages, info), "the PDF's pages: " + info)
        check(pdf_words(served_pdf) == pdf_words(host_pdf), "the served PDF differs from the host program's")

        # The same selection as a workbook.
        driver.find_element(By.ID, "baixar-xlsx").click()
        workbook = wait_for("the workbook download", lambda: [f for f in os.listdir(downloads)
                                                              if f.endswith(".xlsx")])
        path = os.path.join(downloads, workbook[0])
        wait_for("the whole workbook", lambda: zipfile.is_zipfile(path))
        with zipfile.ZipFile(path) as z:
            sheets = z.read("xl/workbook.xml").decode("utf-8")
        for sheet in ["Registros", "Pedidos", "Parâmetros"]:
            check('name="%s"' % sheet, "sheet %s missing: %s" % (sheet, sheets))
        check(re.match(r"R213_\d{4}-\d{2}-\d{2}_empresa-%s_destino-%s\.xlsx$" % (company, destination), workbook[0]),
              "download name: " + workbook[0])
        wait_for("the ready notice", lambda: "Relatório pronto" in driver.find_element(By.ID, "estado").text)
        driver.save_screenshot(os.path.join(args.out, "serve-page-xlsx.png"))

        # Leaving ends the session: the login page again.
        driver.find_element(By.CSS_SELECTOR, "form.sair button").click()
        wait_for("the login page", lambda: driver.find_elements(By.ID, "senha"))
        print("PASS: logged in, %d-page PDF equal to the host program's, workbook %s; screenshots in %s"
              % (pages, workbook[0], args.out))
        return 0
    finally:
        if driver:
            driver.quit()
        server.send_signal(signal.SIGTERM)
        try:
            server.wait(30)
        except subprocess.TimeoutExpired:
            server.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
