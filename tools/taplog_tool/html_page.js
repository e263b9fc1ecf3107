"use strict";
// The catalogue page's script: filter, sort and the record view. The page
// is whole without it: the table below holds every recording, in title
// order. The values come from the JSON data block, read as text; they are
// only ever put into the page as text (textContent), never as markup.
(function () {
  const dataBlock = document.getElementById("catalogue-data");
  const table = document.getElementById("recordings");
  if (!dataBlock || !table) return;
  const data = JSON.parse(dataBlock.textContent);
  const tbody = table.tBodies[0];
  const rows = Array.from(tbody.rows);
  const total = rows.length;
  // A page whose data and table do not agree keeps its plain table.
  if (data.records.length !== total) return;

  // Each record's values in lower case, once: a keystroke then only
  // searches these texts.
  const texts = data.records.map(function (values) { return values.join("\n").toLowerCase(); });
  const rowNumber = new Map();
  rows.forEach(function (row, i) { rowNumber.set(row, i); row.tabIndex = 0; });

  const filterBar = document.getElementById("filter-bar");
  const filter = document.getElementById("filter");
  const count = document.getElementById("count");
  const dialog = document.getElementById("record");
  const dialogTitle = document.getElementById("record-title");
  const dialogValues = document.getElementById("record-values");
  document.documentElement.classList.add("scripted");
  filterBar.hidden = false;
  table.style.setProperty("--filter-bar-height", filterBar.offsetHeight + "px");

  // ---------------------------------------------------------------- filter
  const shown = new Uint8Array(total).fill(1);
  let currentQuery = "";

  // The words of a query: a record is shown when it holds every one of
  // them, in any of its values, case ignored.
  function wordsOf(query) {
    return query.toLowerCase().split(/\s+/).filter(function (word) { return word !== ""; });
  }

  function applyFilter(query) {
    currentQuery = query;
    const words = wordsOf(query);
    let n = 0;
    for (let i = 0; i < total; i++) {
      let match = 1;
      const text = texts[i];
      for (let w = 0; w < words.length; w++) {
        if (text.indexOf(words[w]) < 0) { match = 0; break; }
      }
      n += match;
      if (match !== shown[i]) {
        shown[i] = match;
        rows[i].hidden = match === 0;
      }
    }
    count.textContent = n + " of " + total + " recordings";
  }

  // The query in the address: #q=text.
  function queryOfAddress() {
    const hash = location.hash;
    if (hash.slice(0, 3) !== "#q=") return "";
    try {
      return decodeURIComponent(hash.slice(3));
    } catch (e) {
      return hash.slice(3);
    }
  }

  function keepQueryInAddress(query) {
    const hash = query === "" ? "" : "#q=" + encodeURIComponent(query);
    if (location.hash === hash) return;
    const address = hash === "" ? location.pathname + location.search : hash;
    try {
      history.replaceState(null, "", address);
    } catch (e) {
      location.replace(hash === "" ? "#" : hash);
    }
  }

  filter.addEventListener("input", function () {
    applyFilter(filter.value);
    keepQueryInAddress(filter.value);
  });
  window.addEventListener("hashchange", function () {
    const query = queryOfAddress();
    if (query === currentQuery) return;
    filter.value = query;
    applyFilter(query);
  });

  // ------------------------------------------------------------------ sort
  let sortKey = "title";
  let descending = false;
  const heads = Array.from(table.tHead.rows[0].cells);

  function applySort() {
    const order = data.orders[sortKey];
    const fragment = document.createDocumentFragment();
    for (let k = 0; k < total; k++) {
      const at = descending ? total - 1 - k : k;
      fragment.appendChild(rows[order ? order[at] : at]);
    }
    tbody.appendChild(fragment);
    heads.forEach(function (head) {
      if (head.dataset.sort === sortKey) {
        head.setAttribute("aria-sort", descending ? "descending" : "ascending");
      } else {
        head.removeAttribute("aria-sort");
      }
    });
  }

  heads.forEach(function (head) {
    const key = head.dataset.sort;
    if (!key || !(key in data.orders)) return;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = head.textContent;
    head.textContent = "";
    head.appendChild(button);
    button.addEventListener("click", function () {
      descending = key === sortKey ? !descending : false;
      sortKey = key;
      applySort();
    });
  });

  // ----------------------------------------------------------- record view
  function showRecord(i) {
    const values = data.records[i];
    dialogTitle.textContent = values[1] || "(no title)";  // values[1]: the title
    const fragment = document.createDocumentFragment();
    data.labels.forEach(function (label, v) {
      const term = document.createElement("dt");
      term.textContent = label;
      const value = document.createElement("dd");
      value.textContent = values[v];
      fragment.append(term, value);
    });
    dialogValues.replaceChildren(fragment);
    if (!dialog.open) dialog.showModal();
  }

  tbody.addEventListener("click", function (event) {
    const row = event.target.closest("tr");
    if (row && rowNumber.has(row)) showRecord(rowNumber.get(row));
  });
  tbody.addEventListener("keydown", function (event) {
    if (event.key !== "Enter" && event.key !== " ") return;
    const row = event.target.closest("tr");
    if (!row || !rowNumber.has(row)) return;
    event.preventDefault();
    showRecord(rowNumber.get(row));
  });
  document.getElementById("record-close").addEventListener("click", function () { dialog.close(); });
  dialog.addEventListener("click", function (event) {
    // A click on the backdrop, outside the dialog's box, closes it too.
    const box = dialog.getBoundingClientRect();
    const outside = event.clientX < box.left || event.clientX > box.right ||
      event.clientY < box.top || event.clientY > box.bottom;
    if (event.target === dialog && outside) dialog.close();
  });

  const first = queryOfAddress();
  if (first !== "") {
    filter.value = first;
    applyFilter(first);
  }
})();
