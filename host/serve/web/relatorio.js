// The report page: sends the selection, follows the report's progress, lets it be
// cancelled, and opens or downloads the file when it is ready.
'use strict';
(function () {
  const form = document.getElementById('selecao');
  const token = form.elements.token.value;
  const andamento = document.getElementById('andamento');
  const estado = document.getElementById('estado');
  const barra = document.getElementById('barra');
  const cancelar = document.getElementById('cancelar');
  const resultado = document.getElementById('resultado');
  const botoes = Array.from(form.querySelectorAll('button[data-formato]'));
  let atual = null;

  const numero = (n) => Number(n).toLocaleString('pt-BR');
  const esperar = (ms) => new Promise((r) => setTimeout(r, ms));

  function ocupado(sim) {
    botoes.forEach((b) => { b.disabled = sim; });
    cancelar.disabled = !sim;
    cancelar.hidden = !sim;
  }

  function mostrar(texto, classe) {
    estado.textContent = texto;
    estado.className = classe || '';
  }

  async function lerJson(resposta) {
    try {
      return await resposta.json();
    } catch (e) {
      return {};
    }
  }

  function fecharAba(tarefa) {
    if (tarefa && tarefa.aba && !tarefa.aba.closed) tarefa.aba.close();
  }

  function terminou(texto, classe, tarefa) {
    fecharAba(tarefa);
    atual = null;
    ocupado(false);
    barra.hidden = true;
    mostrar(texto, classe);
  }

  function sessaoEncerrada() {
    window.location.assign('/');
  }

  function link(url, texto, baixar) {
    const a = document.createElement('a');
    a.href = url;
    a.textContent = texto;
    if (baixar) a.download = '';
    else a.target = '_blank';
    return a;
  }

  function pronto(tarefa, s) {
    atual = null;
    ocupado(false);
    barra.hidden = true;
    let texto = 'Relatório pronto';
    if (s.total > 0) texto += ' (' + numero(s.total) + (s.total === 1 ? ' página).' : ' páginas).');
    else texto += '.';
    if (s.vazio) {
      texto += tarefa.formato === 'pdf' ? ' Nenhuma linha do relatório para esta seleção: foi escrita uma página em branco.'
                                       : ' Nenhuma linha do relatório para esta seleção: o arquivo não tem produtos.';
    }
    mostrar(texto, s.vazio ? 'aviso' : '');
    resultado.textContent = '';
    if (tarefa.ver) {
      const url = '/relatorio/' + tarefa.id + '/ver';
      if (tarefa.aba && !tarefa.aba.closed) tarefa.aba.location.href = url;
      resultado.appendChild(link(url, 'Abrir o PDF', false));
    } else {
      const url = '/relatorio/' + tarefa.id + '/baixar';
      const a = link(url, 'Baixar de novo', true);
      resultado.appendChild(a);
      const automatico = link(url, '', true);
      document.body.appendChild(automatico);
      automatico.click();
      automatico.remove();
    }
  }

  function progresso(s) {
    if (s.estado === 'fila') {
      mostrar('Na fila: outro relatório desta sessão está sendo gerado.');
      barra.removeAttribute('value');
    } else if (s.gravadas > 0 && s.total > 0) {
      mostrar('Gravando o PDF: ' + numero(s.gravadas) + ' de ' + numero(s.total) + ' páginas.');
      barra.max = s.total;
      barra.value = s.gravadas;
    } else if (s.paginas > 0) {
      mostrar('Gerando o relatório: ' + numero(s.paginas) + (s.paginas === 1 ? ' página pronta.' : ' páginas prontas.'));
      barra.removeAttribute('value');
    } else {
      mostrar('Gerando o relatório…');
      barra.removeAttribute('value');
    }
  }

  async function acompanhar(tarefa) {
    for (;;) {
      let r;
      try {
        r = await fetch('/relatorio/' + tarefa.id, { credentials: 'same-origin', cache: 'no-store' });
      } catch (e) {
        terminou('O servidor do relatório não respondeu.', 'erro', tarefa);
        return;
      }
      if (r.status === 401) return sessaoEncerrada();
      const s = await lerJson(r);
      if (!r.ok) return terminou(s.erro || 'Erro ' + r.status + '.', 'erro', tarefa);
      if (s.estado === 'pronto') return pronto(tarefa, s);
      if (s.estado === 'erro') return terminou(s.mensagem, 'erro', tarefa);
      if (s.estado === 'cancelado') return terminou('Relatório cancelado.', 'aviso', tarefa);
      progresso(s);
      await esperar(300);
    }
  }

  async function gerar(botao) {
    const formato = botao.dataset.formato;
    const ver = botao.dataset.ver === '1';
    // Opened now, while the click counts, so no pop-up blocker stops it later.
    let aba = null;
    if (ver) {
      aba = window.open('', '_blank');
      if (aba) {
        aba.document.title = 'Gerando o relatório…';
        aba.document.body.textContent = 'Gerando o relatório…';
      }
    }
    const dados = new URLSearchParams(new FormData(form));
    dados.set('formato', formato);
    ocupado(true);
    andamento.hidden = false;
    barra.hidden = false;
    barra.removeAttribute('value');
    resultado.textContent = '';
    mostrar('Enviando o pedido…');
    let r;
    try {
      r = await fetch('/relatorio', { method: 'POST', body: dados, credentials: 'same-origin' });
    } catch (e) {
      return terminou('O servidor do relatório não respondeu.', 'erro', { aba });
    }
    if (r.status === 401) return sessaoEncerrada();
    const corpo = await lerJson(r);
    if (!r.ok) return terminou(corpo.erro || 'Erro ' + r.status + '.', 'erro', { aba });
    atual = { id: corpo.tarefa, formato, ver, aba };
    acompanhar(atual);
  }

  cancelar.addEventListener('click', async () => {
    if (!atual) return;
    cancelar.disabled = true;
    mostrar('Cancelando…');
    const dados = new URLSearchParams({ token });
    try {
      const r = await fetch('/relatorio/' + atual.id + '/cancelar', { method: 'POST', body: dados, credentials: 'same-origin' });
      if (r.status === 401) sessaoEncerrada();
    } catch (e) {
      // The next status says how it ended.
    }
  });

  botoes.forEach((b) => b.addEventListener('click', () => gerar(b)));
  ocupado(false);
})();
