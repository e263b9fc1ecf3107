"use strict";
// The catalogue page's script: filter, sort and the record view. The page
// is whole without it: the table holds every recording, in title order.
//
// The script stands in the page's head. While the page is read the table
// body is kept out of the layout (the class "loading"), as laying out a
// large table row by row as it arrives costs far more than reading it;
// once the page is read the script takes the rows out of the table and the
// class goes, also when anything fails, so the plain table shows then.
//
// From then on the table body holds only the rows in view (and a spacer
// row above and below them for the height of the others), so a keystroke
// in the filter box, a sort or a scroll touches a few dozen rows however
// large the catalogue is. The values come from the JSON data block, read
// as text, and are only ever put into the page as text (textContent).
(function () {
document.documentElement.classList.add("loading");
document.addEventListener("DOMContentLoaded", function () {
  try {
    startPage();
  } finally {
    document.documentElement.classList.remove("loading");
  }
});

function startPage() {
  const dataBlock = document.getElementById("catalogue-data");
  const table = document.getElementById("recordings");
  if (!dataBlock || !table) return;
  const data = JSON.parse(dataBlock.textContent);
  const tbody = table.tBodies[0];
  const rows = Array.from(tbody.rows);
  const total = rows.length;
  // A page whose data and table do not agree keeps its plain table.
  if (data.records.length !== total) return;
  tbody.replaceChildren();
  document.documentElement.classList.remove("loading");

  const filterBar = document.getElementById("filter-bar");
  const filter = document.getElementById("filter");
  const count = document.getElementById("count");
  const dialog = document.getElementById("record");
  const dialogTitle = document.getElementById("record-title");
  const dialogValues = document.getElementById("record-values");
  document.documentElement.classList.add("scripted");
  filterBar.hidden = false;

  // Each record's values in lower case, once: a keystroke only searches
  // these texts.
  const texts = data.records.map(function (values) { return values.join("\n").toLowerCase(); });
  const rowNumber = new Map();
  rows.forEach(function (row, i) { rowNumber.set(row, i); row.tabIndex = 0; });

  // ------------------------------------------------------- the rows in view
  const columns = table.tHead.rows[0].cells.length;
  function spacerRow() {
    const row = document.createElement("tr");
    row.className = "spacer";
    row.setAttribute("aria-hidden", "true");
    const cell = document.createElement("td");
    cell.colSpan = columns;
    row.appendChild(cell);
    return row;
  }
  const spacerAbove = spacerRow();
  const spacerBelow = spacerRow();
  const extraRows = 40;  // rendered beyond each edge of the window
  let rowHeight = 28;    // until the rows in view are measured
  let listed = [];       // the row numbers shown, in the order shown
  let windowFirst = -1;
  let windowLast = -1;

  function setSpacer(spacer, rowsTaken) {
    spacer.firstChild.style.height = rowsTaken * rowHeight + "px";
    spacer.hidden = rowsTaken === 0;
  }

  function renderWindow(always) {
    const above = Math.max(0, -tbody.getBoundingClientRect().top);
    let first = Math.max(0, Math.floor(above / rowHeight) - extraRows);
    first = Math.min(first, Math.max(0, listed.length - extraRows));
    const last = Math.min(listed.length,
      first + Math.ceil(window.innerHeight / rowHeight) + 2 * extraRows);
    if (!always && first === windowFirst && last === windowLast) return;
    windowFirst = first;
    windowLast = last;
    const fragment = document.createDocumentFragment();
    fragment.appendChild(spacerAbove);
    for (let k = first; k < last; k++) fragment.appendChild(rows[listed[k]]);
    fragment.appendChild(spacerBelow);
    setSpacer(spacerAbove, first);
    setSpacer(spacerBelow, listed.length - last);
    tbody.replaceChildren(fragment);
  }

  // The height of a row, from the rows in view (all rows are one line high
  // while the script runs).
  function measureRowHeight() {
    const inView = windowLast - windowFirst;
    if (inView === 0) return;
    const top = spacerAbove.hidden ? tbody.getBoundingClientRect().top
      : spacerAbove.getBoundingClientRect().bottom;
    const bottom = rows[listed[windowLast - 1]].getBoundingClientRect().bottom;
    const measured = (bottom - top) / inView;
    if (measured > 0 && Math.abs(measured - rowHeight) > 0.01) {
      rowHeight = measured;
      renderWindow(true);
    }
  }

  let renderPending = false;
  function renderSoon() {
    if (renderPending) return;
    renderPending = true;
    requestAnimationFrame(function () {
      renderPending = false;
      renderWindow(false);
    });
  }
  window.addEventListener("scroll", renderSoon, { passive: true });
  window.addEventListener("resize", function () { renderWindow(true); measureRowHeight(); });
  // A printout holds every row the filter shows.
  window.addEventListener("beforeprint", function () {
    const fragment = document.createDocumentFragment();
    listed.forEach(function (i) { fragment.appendChild(rows[i]); });
    tbody.replaceChildren(fragment);
    windowFirst = windowLast = -1;
  });
  window.addEventListener("afterprint", function () { renderWindow(true); });

  // ---------------------------------------------------------- filter, sort
  const matches = new Uint8Array(total).fill(1);
  let currentQuery = "";
  let sortKey = "title";
  let descending = false;

  // The rows shown: those the filter lets through, in the sort order.
  function makeList() {
    const order = data.orders[sortKey];
    const list = [];
    for (let k = 0; k < total; k++) {
      const at = descending ? total - 1 - k : k;
      const i = order ? order[at] : at;
      if (matches[i]) list.push(i);
    }
    listed = list;
  }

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
      matches[i] = match;
      n += match;
    }
    count.textContent = n + " of " + total + " recordings";
  }

  // After a change of the list its beginning is shown, when the page was
  // scrolled past it.
  function showList() {
    makeList();
    const top = table.getBoundingClientRect().top;
    if (top < 0) window.scrollBy(0, top);
    renderWindow(true);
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
    try {
      history.replaceState(null, "", hash === "" ? location.pathname + location.search : hash);
    } catch (e) {
      location.replace(hash === "" ? "#" : hash);
    }
  }

  filter.addEventListener("input", function () {
    applyFilter(filter.value);
    keepQueryInAddress(filter.value);
    showList();
  });
  window.addEventListener("hashchange", function () {
    const query = queryOfAddress();
    if (query === currentQuery) return;
    filter.value = query;
    applyFilter(query);
    showList();
  });

  const heads = Array.from(table.tHead.rows[0].cells);
  function markSortedHead() {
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
      markSortedHead();
      showList();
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

  function recordRowOf(target) {
    const row = target.closest("tr");
    return row && rowNumber.has(row) ? rowNumber.get(row) : -1;
  }
  tbody.addEventListener("click", function (event) {
    const i = recordRowOf(event.target);
    if (i >= 0) showRecord(i);
  });
  tbody.addEventListener("keydown", function (event) {
    if (event.key !== "Enter" && event.key !== " ") return;
    const i = recordRowOf(event.target);
    if (i < 0) return;
    event.preventDefault();
    showRecord(i);
  });
  document.getElementById("record-close").addEventListener("click", function () { dialog.close(); });
  dialog.addEventListener("click", function (event) {
    // A click on the backdrop, outside the dialog's box, closes it too.
    const box = dialog.getBoundingClientRect();
    const outside = event.clientX < box.left || event.clientX > box.right ||
      event.clientY < box.top || event.clientY > box.bottom;
    if (event.target === dialog && outside) dialog.close();
  });

  // ----------------------------------------------------------------- start
  table.style.setProperty("--filter-bar-height", filterBar.offsetHeight + "px");
  const first = queryOfAddress();
  if (first !== "") {
    filter.value = first;
    applyFilter(first);
  }
  makeList();
  renderWindow(true);
  measureRowHeight();
}
})();
